/*
 * Searches the PATH for soffice; any executable found counts as available.
 */
#include "OfficeLookup.h"

#include <QStandardPaths>

namespace hvq
{

bool officeCalcAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

} // namespace hvq
