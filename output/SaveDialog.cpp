/*
 * Wraps a Qt save dialog built from a "name|pattern" filter string. The filter names and their
 * suffixes share the same index, which is the chosen type. Each execute shows the dialog, adds
 * that type's suffix to a bare name, and stores the result in FileName and FilterIndex so that the
 * next use preselects it.
 */
#include "SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace hvq
{

SaveDialog::SaveDialog(QString objectName, const QString &filter)
    : m_objectName(std::move(objectName))
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Entries are read in pairs, and an odd trailing name is dropped. "Excel|*.xls" gives the
    // filter "Excel (*.xls)" and the suffix "xls", which is the text after the last dot.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        m_nameFilters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
        m_suffixes << parts[i + 1].section(QLatin1Char('.'), -1);
    }
}

QString SaveDialog::withSuffix(const QString &fileName, int type) const
{
    // An empty name, or a name with any extension at all, is returned unchanged.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix(type);
}

std::optional<SaveChoice> SaveDialog::execute(QWidget *parent, const Runner &runner)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(m_objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(m_nameFilters);
    dialog.selectNameFilter(m_nameFilters.value(FilterIndex));
    if (!FileName.isEmpty()) {
        dialog.setDirectory(QFileInfo(FileName).absolutePath());
        dialog.selectFile(FileName);
    }
    const int result = runner ? runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 for an unknown filter text, and that case falls back to type 0.
    const int type = std::max<int>(0, m_nameFilters.indexOf(dialog.selectedNameFilter()));
    SaveChoice choice{withSuffix(dialog.selectedFiles().constFirst(), type), type};
    FileName = choice.fileName;
    FilterIndex = type;
    return choice;
}

} // namespace hvq
