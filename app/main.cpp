#include "app/MainUniHVQForm.h"
#include "app/ProgramSession.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <optional>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HVQ"));
    // The desktop entry's name, so that a desktop shows the window under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.korvin.hvq"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icons/hvq.svg")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Downloads, shows and reports the measurements of an HVQ meter. Exit status 4: wrong "
        "options."));
    parser.addHelpOption();
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("Open <location> instead of the program's own database: a file, or "
                       "host:/path or host/port:/path on a Firebird server."),
        QStringLiteral("location"));
    parser.addOption(databaseOption);
    if (const std::optional<int> status = hvq::readCommandLine(parser, app.arguments()))
        return *status;

    // Lives for the whole run: the link's notifier and the objects the window
    // and its children hold on to exist before the window and end after it.
    std::optional<hvq::ProgramSession> session;
    try {
        session.emplace(parser.value(databaseOption),
                        hvq::ProgramSession::Uses{.reportFonts = true, .meter = true});
    } catch (const hvq::Error &e) {
        QMessageBox::critical(nullptr, QStringLiteral("KORVIN S. A."), e.text());
        return 1;
    }
    // A logout, a service manager or Ctrl-C: close as the user would.
    const hvq::TerminationSignals termination;
    hvq::TMainUniHVQForm main(*session);
    QObject::connect(&termination, &hvq::TerminationSignals::stopRequested, &main,
                     &hvq::TMainUniHVQForm::requestStop);
    main.show();
    const int status = QApplication::exec();
    if (hvq::TerminationSignals::received())
        hvq::TerminationSignals::exitAfterSignal(); // settings written, data committed
    return status;
}
