#include "output/ExportFormats.h"

#include <QSet>
#include <gtest/gtest.h>
#include <set>

using namespace hvq;

// What the save dialogs, hvq-export and the preview rely on for every format
// of the list, so that a format added to it works in all of them.
TEST(ExportFormats, EveryFormatIsFoundByItsIdAndWritesItsOwnSuffix)
{
    QSet<QString> ids;
    std::set<DataFileType> dataTypes;
    std::set<ResultsTableFormat> tableFormats;
    for (const ExportFormat &format : exportFormats()) {
        SCOPED_TRACE(format.id);
        EXPECT_FALSE(ids.contains(format.idText())) << "id given twice";
        ids << format.idText();
        // --format takes the id in any case, and only where the tool offers it.
        EXPECT_EQ(exportFormatOf(format.idText().toUpper()),
                  format.onCommandLine ? &format : nullptr);
        if (format.content == ExportContent::ResultsTable) {
            EXPECT_EQ(format.makeFilter, nullptr);
            EXPECT_FALSE(format.inPreview);
            EXPECT_FALSE(tableFormats.contains(format.tableFormat));
            tableFormats.insert(format.tableFormat);
            continue;
        }
        ASSERT_NE(format.makeFilter, nullptr);
        const auto filter = format.makeFilter([] { return false; });
        EXPECT_EQ(filter->defaultSuffix(), QLatin1String(format.suffix));
        EXPECT_TRUE(
            filter->fileFilter().contains(QStringLiteral("*.") + QLatin1String(format.suffix)));
        if (format.content == ExportContent::ReportData) {
            EXPECT_FALSE(dataTypes.contains(format.dataType));
            dataTypes.insert(format.dataType);
        }
    }
    EXPECT_EQ(exportFormatOf(QStringLiteral("doc")), nullptr);
    EXPECT_EQ(exportFormatOf(QString()), nullptr);
}
