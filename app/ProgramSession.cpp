#include "app/ProgramSession.h"

#include "platform/Fonts.h"
#include "platform/d2xx/Backend.h"
#include "store/DatabaseChoice.h"

namespace hvq
{

ProgramSession::ProgramSession(const QString &givenDatabase, Uses uses)
{
    // Reports measure their texts in these fonts.
    if (uses.reportFonts)
        registerTahoma();
    if (uses.meter) {
        m_notifier.emplace();
        d2xx::selectBackendFromEnvironment();
    }
    m_placement = currentFilePlacement();
    m_database = databaseOfThisRun(givenDatabase, m_placement);
}

} // namespace hvq
