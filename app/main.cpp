#include "app/MainUniHVQForm.h"
#include "link/LinkNotifier.h"
#include "platform/Error.h"
#include "platform/Fonts.h"
#include "platform/d2xx/Backend.h"
#include "store/LocalTimeZone.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    hvq::pinLocalTimeZoneToCurrentOffset();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HVQ"));
    hvq::registerTahoma();
    // The link's notifier exists before any window, for the whole run.
    const hvq::LinkNotifierScope notifier;
    try {
        hvq::d2xx::selectBackendFromEnvironment();
    } catch (const hvq::Error &e) {
        QMessageBox::critical(nullptr, QStringLiteral("KORVIN S. A."), e.text());
        return 1;
    }
    hvq::TMainUniHVQForm main;
    main.show();
    return QApplication::exec();
}
