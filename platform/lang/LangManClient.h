#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace hvq
{

class LangManEngine;

// A window's language client: remembers the design texts of the window's
// named components and puts the current language's texts on them at every
// change of language.
//
// Texts are keyed "<objectName>.<property>" in the section named after the
// window's objectName. Recorded, when not empty: QLabel, QAbstractButton and
// QAction "text"; QGroupBox and QMenu "title"; a QTabWidget page "tabText";
// QLineEdit "placeholderText"; any widget's "toolTip"; the window's own
// "windowTitle". Empty texts are not recorded, so labels that code fills
// (values, messages) are never blanked. Child windows (dialogs) are left to
// their own clients.
//
// Create the client after the window's components are built.
class LangManClient : public QObject
{
    Q_OBJECT
public:
    using Setter = std::function<void(const QString &)>;

    LangManClient(LangManEngine &engine, QWidget *window);

    // Adds an entry that is not a component property, such as a grid column
    // title ("jvdbGrHobjects.Columns[1].Title"), and gives it the current
    // language's text at once. The setter must stay valid while the client
    // lives.
    void addEntry(const QString &key, Setter setter, const QString &designText);

    // Puts the current language's texts (or the design texts) on the window.
    void apply();

    QString windowName() const { return m_windowName; }
    // Every key this client translates, for checks of the language files.
    QStringList keys() const;
    QString designText(const QString &key) const;

private:
    struct Entry {
        QString key;
        Setter set;
        QString design;
    };
    void record(QObject *object, bool isRoot);
    void recordTree(QObject *object, bool isRoot);

    QPointer<LangManEngine> m_engine;
    QString m_windowName;
    std::vector<Entry> m_entries;
};

} // namespace hvq
