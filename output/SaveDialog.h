#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace hvq
{

struct SaveChoice {
    QString fileName; // with the type's extension when typed without one
    int type = 0;     // index of the chosen file type
};

// A file-save dialog over a filter string of "name|pattern" pairs
// ("Microsoft Excel|*.xls|Open Office Calc|*.ods"). The chosen type decides
// the format and adds its extension to a name typed without one; an
// existing file is replaced without asking; the dialog remembers its last
// name and type for the next use (first type at the start).
class SaveDialog
{
public:
    // Shows the dialog (tests answer it) and returns its result code.
    using Runner = std::function<int(QFileDialog &)>;

    SaveDialog(QString objectName, const QString &filter);

    QStringList nameFilters() const { return m_nameFilters; }
    QString suffix(int type) const { return m_suffixes.value(type); }
    QString withSuffix(const QString &fileName, int type) const;
    // Empty when cancelled.
    std::optional<SaveChoice> execute(QWidget *parent, const Runner &runner = {});

    QString FileName;
    int FilterIndex = 0;

private:
    QString m_objectName;
    QStringList m_nameFilters;
    QStringList m_suffixes;
};

} // namespace hvq
