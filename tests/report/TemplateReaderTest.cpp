/*
 * Checks how readTemplate and readTemplateFile report input they cannot use. Each failing case
 * must give an error that calls the named file damaged and that gives the XML line, the element in
 * angle brackets and the reason. Broken XML, foreign bytes and a wrong root or version are
 * reported the same way. A file above kMaxTemplateBytes is refused by its size, while a missing
 * file gives the file error instead.
 */
#include "platform/report/TemplateReader.h"
#include "platform/Error.h"
#include "support/ErrorOf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hvq;
using namespace hvq::report;

namespace
{

using test::errorOf;

const char *const kHead = "<?xml version=\"1.0\"?>\n<report version=\"1\">\n";

} // namespace

TEST(TemplateReader, DamagedTemplatesNameFileLineElementAndReason)
{
    const struct {
        const char *body;
        int line;
        const char *element;
        const char *reason;
    } cases[] = {
        {"<band kind=\"Header\" name=\"H\" height=\"x\"/>", 3, "band",
         "\"height\" is not a number"},
        {"<band kind=\"Sideways\" name=\"H\" height=\"5\"/>", 3, "band",
         "unknown band kind \"Sideways\""},
        {"<band kind=\"MasterData\" name=\"M\" height=\"5\"/>", 3, "band",
         "a data band needs a source"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<circle name=\"c\"/></band>", 4, "circle",
         "unknown element"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\">x</text></band>",
         4, "text", "\"height\" is missing"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\" style=\"Nope\">x</text></band>",
         4, "text", "unknown style \"Nope\""},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\">[Sum(x)]</text></band>",
         4, "text", "unknown expression [Sum(x)]"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\" number-format=\"0,0\">x</text></band>",
         4, "text", "unsupported number format"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<picture name=\"P\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\" file=\"nothere.png\"/></band>",
         4, "picture", "nothere.png\" cannot be read"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" top=\"0\" "
         "width=\"9\" height=\"9\">a</text>\n<text name=\"T\" left=\"0\" top=\"0\" width=\"9\" "
         "height=\"9\">b</text></band>",
         5, "text", "\"T\" is used twice"},
        // Positions, sizes and frame widths are finite and not negative.
        {"<band kind=\"Header\" name=\"H\" height=\"inf\"/>", 3, "band",
         "\"height\" must be a number of zero or more, not \"inf\""},
        {"<page width=\"-210\"/>", 3, "page", "\"width\" must be a number of zero or more"},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"nan\" "
         "top=\"0\" width=\"9\" height=\"9\">x</text></band>",
         4, "text", "\"left\" must be a number of zero or more, not \"nan\""},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" "
         "top=\"-1e400\" width=\"9\" height=\"9\">x</text></band>",
         4, "text", "\"top\""},
        {"<band kind=\"Header\" name=\"H\" height=\"5\">\n<text name=\"T\" left=\"0\" "
         "top=\"0\" width=\"9\" height=\"9\" frame-width=\"NaN\">x</text></band>",
         4, "text", "\"frame-width\" must be a number of zero or more"},
    };
    for (const auto &c : cases) {
        // The closing tag goes on its own line after the body, so the reported line numbers depend
        // only on the body's own newlines.
        const QByteArray xml = QByteArray(kHead) + c.body + "\n</report>\n";
        const QString error =
            errorOf([&] { readTemplate(xml, QStringLiteral("/some/where/KorvHVQrep_en.fr3")); });
        SCOPED_TRACE(c.body);
        EXPECT_TRUE(error.contains(QStringLiteral("\"/some/where/KorvHVQrep_en.fr3\" is damaged")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("line %1").arg(c.line))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("<%1>").arg(QLatin1String(c.element))))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(TemplateReader, BrokenXmlAndForeignFilesAreDamagedTemplates)
{
    // The inputs are an unclosed element, binary bytes, an empty array, version "7" and a root
    // that is not <report>; even the empty input must come with a line number.
    for (const QByteArray &bytes :
         {QByteArray("<report version=\"1\"><band kind=\"Header\" name=\"H\" height=\"5\">"),
          QByteArray("\x89PNG\r\n\x1a\n binary"), QByteArray(""),
          QByteArray("<report version=\"7\"/>"), QByteArray("<html/>")}) {
        const QString error = errorOf([&] { readTemplate(bytes, QStringLiteral("t.fr3")); });
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("The report template \"t.fr3\" is damaged: line ")))
            << error.toStdString();
    }
}

TEST(TemplateReader, AnOversizedTemplateIsDamagedWithoutBeingRead)
{
    const QTemporaryDir dir;
    const QString file = dir.filePath("KorvHVQrep_en.fr3");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kHead);
    // resize fills the file past the head with zeros.
    ASSERT_TRUE(f.resize(300LL * 1024 * 1024)); // sparse: 300 MB that take no disk
    f.close();
    const QString error = errorOf([&] { readTemplateFile(file); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("The report template \"%1\" is damaged").arg(file)))
        << error.toStdString();
    // 300 × 1024 × 1024 = 314572800, shown as "300.0 MB", so a megabyte here is 1024 × 1024 bytes.
    EXPECT_TRUE(error.contains(QStringLiteral("314572800 bytes (300.0 MB)")))
        << error.toStdString();

    // At exactly the limit the size check passes and the content is parsed; the zeros make it fail
    // for another reason, so the message must not be the size one.
    ASSERT_TRUE(f.resize(kMaxTemplateBytes)); // the largest that is read: XML, then zeros
    EXPECT_FALSE(errorOf([&] { readTemplateFile(file); }).contains(QStringLiteral("bytes")));
}

TEST(TemplateReader, MissingFileGivesTheFileError)
{
    const QString error =
        errorOf([] { readTemplateFile(QStringLiteral("/nonexistent/KorvHVQrep_ru.fr3")); });
    // A file that cannot be opened gives the open error, not a "damaged" one.
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Cannot open file \"/nonexistent/KorvHVQrep_ru.fr3\"")))
        << error.toStdString();
}
