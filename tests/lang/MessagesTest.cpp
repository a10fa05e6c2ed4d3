/*
 * Checks that failures in template reading, prepared report loading, port opening and database
 * header checks reach the user in the language chosen through useMessagesOf, here German and
 * Russian, with the reason given by the system or the reader appended unchanged. MessagesIn loads
 * the program folder's language files, switches to the requested language and installs the
 * translator. Its destructor installs an empty translator, so English applies again afterwards.
 * Each action yields one message text, either caught from a thrown error by errorOf or returned
 * directly.
 */
#include "platform/lang/Messages.h"
#include "platform/Error.h"
#include "platform/d2xx/SerialPortBackend.h"
#include "platform/lang/LangManEngine.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/TemplateReader.h"
#include "store/DatabaseHeader.h"
#include "support/ErrorOf.h"
#include "tests/support/TestProgramDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace hvq;

namespace
{

using test::errorOf;

// The messages' language for the length of a test; English again after it.
struct MessagesIn {
    // Declared before the engine so the folder exists when the constructor loads it.
    test::TestProgramDir folder;
    LangManEngine engine;

    explicit MessagesIn(const QString &iso)
    {
        engine.loadFolder(folder.path());
        EXPECT_TRUE(engine.switchLanguage(iso));
        useMessagesOf(engine);
    }
    // An empty translator brings back English messages for whatever runs next.
    ~MessagesIn() { setMessageTranslator({}); }
};

} // namespace

// Template, prepared report, port and database file failures reach the user
// in the chosen language, with the reason the system or the reader gave
// appended unchanged.
TEST(ProgramMessages, ComeInTheChosenLanguageWithTheReasonAsItComes)
{
    // The temporary directory and the files written into it are removed when the test ends.
    QTemporaryDir dir;
    const QString notReport = dir.filePath("not-a-report.fp3");
    const QString notDatabase = dir.filePath("not-a-database.fb");
    // Both files exist and open, so each reader refuses them for their content, not for a failure
    // to open.
    for (const QString &name : {notReport, notDatabase}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text, no report and no database");
    }
    const QString missing = dir.filePath("missing.fr3");
    // The system's reason for a missing file, in the local encoding, as it should appear inside
    // both translated messages.
    const QString systemReason = QString::fromLocal8Bit(std::strerror(ENOENT));

    // Each entry produces one message; the order matches each case's expected list.
    const std::function<QString()> actions[] = {
        [&] { return errorOf([&] { report::readTemplateFile(missing); }); },
        [&] {
            // The reader's own reason about the version stays in English inside the translated
            // frame.
            return errorOf(
                [&] { report::readTemplate("<report version=\"9\"/>", QStringLiteral("t.fr3")); });
        },
        [&] { return errorOf([&] { report::loadPreparedReport(notReport); }); },
        [] { return QString::fromStdString(d2xx::describePortOpenFailure("/dev/ttyUSB0", EBUSY)); },
        [] {
            // ENOENT has no wording of its own: the generic frame is followed by the system's
            // reason and a full stop, while EBUSY gets its own sentence.
            return QString::fromStdString(d2xx::describePortOpenFailure("/dev/ttyUSB0", ENOENT));
        },
        [&] { return databaseHeaderProblem(notDatabase); },
    };
    // One language per case, with the expected start of each action's message in that language.
    const struct {
        const char *iso;
        QStringList expected; // one per action: the start of its text
    } cases[] = {
        {"de",
         {QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden. ").arg(missing),
          QStringLiteral("Die Berichtsvorlage „t.fr3“ ist beschädigt: Zeile 1, Element <report>: "
                         "unsupported template version \"9\""),
          QStringLiteral("Die Datei „%1“ ist kein vorbereiteter Bericht dieses Programms: sie "
                         "beginnt nicht mit der Kennung eines vorbereiteten Berichts")
              .arg(notReport),
          QStringLiteral("Der Anschluss /dev/ttyUSB0 des Messgeräts kann nicht geöffnet werden: er "
                         "wird von einem anderen Programm verwendet."),
          QStringLiteral("Der Anschluss /dev/ttyUSB0 des Messgeräts kann nicht geöffnet werden: ") +
              systemReason + QLatin1Char('.'),
          QStringLiteral("sie beginnt nicht mit einer Kopfseite")}},
        {"ru",
         {QStringLiteral("Не удаётся открыть файл «%1». ").arg(missing),
          QStringLiteral("Шаблон отчёта «t.fr3» повреждён: строка 1, элемент <report>: "
                         "unsupported template version \"9\""),
          QStringLiteral("Файл «%1» не является подготовленным отчётом этой программы: он не "
                         "начинается с метки подготовленного отчёта")
              .arg(notReport),
          QStringLiteral("Не удаётся открыть порт /dev/ttyUSB0 влагомера: он занят другой "
                         "программой."),
          QStringLiteral("Не удаётся открыть порт /dev/ttyUSB0 влагомера: ") + systemReason +
              QLatin1Char('.'),
          QStringLiteral("он не начинается со страницы заголовка")}},
    };
    // Each iteration installs its language, and MessagesIn's destructor clears the translator
    // before the next iteration.
    for (const auto &c : cases) {
        const MessagesIn language(QString::fromLatin1(c.iso));
        for (size_t i = 0; i < std::size(actions); ++i) {
            const QString text = actions[i]();
            // A prefix check, since messages may go on after the expected start, as the
            // missing-file text does with the system's reason.
            EXPECT_TRUE(text.startsWith(c.expected[int(i)]))
                << c.iso << " " << i << ": " << text.toStdString();
        }
    }
    // No language chosen (the command-line programs without one): English.
    EXPECT_EQ(QString::fromStdString(d2xx::describePortOpenFailure("/dev/ttyUSB0", EBUSY)),
              QStringLiteral("The meter's port /dev/ttyUSB0 cannot be opened: it is in use by "
                             "another program. Close that program and try again."));
}
