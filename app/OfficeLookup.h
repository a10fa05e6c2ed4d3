#pragma once

namespace hvq
{

// Whether the office suite's spreadsheet program can be run: LibreOffice's
// soffice on the PATH. It serves both the XLS and the ODS flags.
bool officeCalcAvailable();

} // namespace hvq
