#include "app/MainUniHVQForm.h"
#include "link/LinkNotifier.h"
#include "platform/Error.h"
#include "platform/Fonts.h"
#include "platform/TerminationSignals.h"
#include "platform/d2xx/Backend.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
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
    // A logout, a service manager or Ctrl-C: close as the user would.
    const hvq::TerminationSignals termination;
    hvq::TMainUniHVQForm main;
    QObject::connect(&termination, &hvq::TerminationSignals::stopRequested, &main,
                     &hvq::TMainUniHVQForm::requestStop);
    main.show();
    const int status = QApplication::exec();
    if (hvq::TerminationSignals::received())
        hvq::TerminationSignals::exitAfterSignal(); // settings written, data committed
    return status;
}
