#include "output/ResultsTableDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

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
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters{texts.csv + QStringLiteral(" (*.csv)"),
                              texts.xlsx + QStringLiteral(" (*.xlsx)")};
    dialog.setNameFilters(filters);
    auto *all = new QCheckBox(texts.allResults, &dialog);
    all->setObjectName(kAllResultsBox);
    auto *allMeters = new QCheckBox(texts.allMeters, &dialog);
    allMeters->setObjectName(kAllMetersBox);
    allMeters->setVisible(severalMeters);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(all, row, 0, 1, grid->columnCount());
        grid->addWidget(allMeters, row + 1, 0, 1, grid->columnCount());
    }
    if (m_last) {
        dialog.selectNameFilter(filters.value(m_last->format == ResultsTableFormat::Xlsx ? 1 : 0));
        dialog.setDirectory(QFileInfo(m_last->fileName).absolutePath());
        dialog.selectFile(QFileInfo(m_last->fileName).fileName());
        all->setChecked(m_last->selection == ResultsSelection::All);
        allMeters->setChecked(m_last->allMeters);
    } else {
        dialog.selectNameFilter(filters.front());
    }
    const int result = runner ? runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    ResultsTableChoice choice;
    choice.format = dialog.selectedNameFilter() == filters[1] ? ResultsTableFormat::Xlsx
                                                              : ResultsTableFormat::Csv;
    choice.fileName = dialog.selectedFiles().constFirst();
    if (QFileInfo(choice.fileName).suffix().isEmpty())
        choice.fileName += choice.format == ResultsTableFormat::Xlsx ? QStringLiteral(".xlsx")
                                                                     : QStringLiteral(".csv");
    choice.selection = all->isChecked() ? ResultsSelection::All : ResultsSelection::Marked;
    choice.allMeters = severalMeters && allMeters->isChecked();
    m_last = choice;
    return choice;
}

} // namespace hvq
