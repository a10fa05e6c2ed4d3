#pragma once

#include "platform/report/PageModel.h"

namespace hvq::report
{

// Prepared reports saved from the preview: a versioned binary file
// ("HVQPREP1", QDataStream). Saving goes through a temporary file, so a
// failed save leaves any earlier file as it was. Both throw hvq::Error
// naming the file and the reason.
void savePreparedReport(const PreparedReport &report, const QString &fileName);
PreparedReport loadPreparedReport(const QString &fileName);

} // namespace hvq::report
