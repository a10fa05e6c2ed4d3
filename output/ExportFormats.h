#pragma once

#include "output/ReportExports.h"
#include "output/ResultsTableExport.h"
#include "platform/report/ExportFilter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

namespace hvq
{

// What a format writes.
enum class ExportContent {
    Report,       // the whole measurement report (pages)
    ReportData,   // the report's data rows
    ResultsTable, // one row per result
};

// The one list of the program's export formats: the save dialogs' types,
// hvq-export's --format and its help, and the preview's export menu are all
// built from it, so a new format is added here alone.
struct ExportFormat {
    // hvq-export --format (when offered there).
    const char *id;
    // Given to a name typed without one.
    const char *suffix;
    ExportContent content;
    // Type name in the export buttons' save dialogs; empty when a button
    // does not offer it.
    const char *saveTitle;
    // hvq-export accepts it.
    bool onCommandLine;
    // Can be written to standard output.
    bool toStandardOutput;
    // The preview's export menus offer it.
    bool inPreview;
    // Data exports: the type the data export writes.
    DataFileType dataType;
    // Results table: its writer's format.
    ResultsTableFormat tableFormat;
    // Report and data formats: the filter writing prepared pages.
    // `cancelRequested` is polled by a long conversion.
    std::shared_ptr<const report::ExportFilter> (*makeFilter)(
        const std::function<bool()> &cancelRequested);

    QString idText() const { return QString::fromLatin1(id); }
};

// Every format, in the order of the preview's menu and the save dialogs.
std::span<const ExportFormat> exportFormats();
// The format of a --format value (any case); null when there is none.
const ExportFormat *exportFormatOf(const QString &id);
// The formats of one content that the export buttons' save dialog offers.
QVector<const ExportFormat *> saveDialogFormats(ExportContent content);
// Their filter string for SaveDialog: "Acrobat Reader|*.pdf|...".
QString saveDialogFilter(ExportContent content);
// The --format values of one content, in the list's order.
QStringList commandLineIds(ExportContent content);

} // namespace hvq
