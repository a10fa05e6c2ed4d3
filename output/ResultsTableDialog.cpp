/*
 * Shows Qt's own save dialog for a results table, with one name filter per results-table export
 * format and two check boxes placed below its fields, and turns the answer into a
 * ResultsTableChoice. The last accepted choice is kept in m_last and restores the filter, folder,
 * file name and boxes on the next call.
 */
#include "output/ResultsTableDialog.h"

#include "output/ExportFormats.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <algorithm>

namespace hvq
{

std::optional<ResultsTableChoice> ResultsTableDialog::execute(QWidget *parent, const Texts &texts,
                                                              bool severalMeters,
                                                              const Runner &runner)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgSaveTable"));
    // Qt's own dialog: the boxes go below its fields.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The caller replaces an existing file without asking, like the other exports.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QVector<const ExportFormat *> formats;
    QStringList filters;
    // Filter i belongs to formats[i]; the two lists are linked only by position.
    for (const ExportFormat &format : exportFormats()) {
        if (format.content != ExportContent::ResultsTable)
            continue;
        formats << &format;
        const QString &name =
            format.tableFormat == ResultsTableFormat::Xlsx ? texts.xlsx : texts.csv;
        filters << name + QStringLiteral(" (*.") + QLatin1String(format.suffix) + QLatin1Char(')');
    }
    // Clamps any index into the list, so the -1 that indexOf gives for an unknown filter picks the
    // first format.
    const auto formatAt = [&formats](qsizetype index) {
        return formats.value(std::clamp<qsizetype>(index, 0, formats.size() - 1));
    };
    dialog.setNameFilters(filters);
    auto *all = new QCheckBox(texts.allResults, &dialog);
    all->setObjectName(kAllResultsBox);
    auto *allMeters = new QCheckBox(texts.allMeters, &dialog);
    allMeters->setObjectName(kAllMetersBox);
    allMeters->setVisible(severalMeters);
    // The boxes are placed only when the dialog's layout is a grid; otherwise they stay unplaced
    // children of the dialog.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(all, row, 0, 1, grid->columnCount());
        grid->addWidget(allMeters, row + 1, 0, 1, grid->columnCount());
    }
    if (m_last) {
        for (qsizetype i = 0; i < formats.size(); ++i)
            if (formats[i]->tableFormat == m_last->format)
                dialog.selectNameFilter(filters[i]);
        dialog.setDirectory(QFileInfo(m_last->fileName).absolutePath());
        dialog.selectFile(QFileInfo(m_last->fileName).fileName());
        all->setChecked(m_last->selection == ResultsSelection::All);
        allMeters->setChecked(m_last->allMeters);
    } else {
        dialog.selectNameFilter(filters.front());
    }
    // A runner lets tests answer the dialog instead of exec().
    const int result = runner ? runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ResultsTableChoice choice;
    const ExportFormat *chosen = formatAt(filters.indexOf(dialog.selectedNameFilter()));
    choice.format = chosen->tableFormat;
    choice.fileName = dialog.selectedFiles().constFirst();
    // A name typed without an extension gets the chosen format's suffix, so the filter decides the
    // type.
    if (QFileInfo(choice.fileName).suffix().isEmpty())
        choice.fileName += QLatin1Char('.') + QLatin1String(chosen->suffix);
    choice.selection = all->isChecked() ? ResultsSelection::All : ResultsSelection::Marked;
    // With a single meter, a box left checked from an earlier choice is hidden and ignored.
    choice.allMeters = severalMeters && allMeters->isChecked();
    m_last = choice;
    return choice;
}

} // namespace hvq
