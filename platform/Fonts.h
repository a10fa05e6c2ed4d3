#pragma once

namespace hvq
{

// Makes the Tahoma family of the installed wine fonts known to Qt; the
// windows are designed in it. Without those files Qt's fallback serves.
void registerTahoma();

} // namespace hvq
