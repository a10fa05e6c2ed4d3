/*
 * Translates one window's named components in place. The constructor walks the window's object
 * tree once and stores, for each non-empty translatable text, a key, the text found at that moment
 * and a setter. It then applies the engine's current language, and applies it again on every
 * languageChanged. Texts that code sets after the walk are never recorded. addEntry adds further
 * texts to the same list.
 */
#include "platform/lang/LangManClient.h"

#include "platform/Error.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/Messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace hvq
{

namespace
{

// Wraps a setter so that it does nothing once its object is gone.
template <typename T, typename F> LangManClient::Setter guarded(T *object, F apply)
{
    // The QPointer becomes null when the object is destroyed, so an entry that outlives its
    // component does nothing instead of touching freed memory.
    return [p = QPointer<T>(object), apply](const QString &text) {
        if (p)
            apply(p.data(), text);
    };
}

QTabWidget *tabWidgetOfPage(const QWidget *page)
{
    // Relies on a tab page's parent being a QStackedWidget whose own parent is the QTabWidget; a
    // page of a stacked widget outside a tab widget gives null.
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

} // namespace

LangManClient::LangManClient(LangManEngine &engine, QWidget *window)
    : QObject(window), m_engine(&engine), m_windowName(window->objectName())
{
    // The client is a child of window, so the walk below visits it; it is neither an action nor a
    // widget, so it adds no entry.
    setObjectName(QStringLiteral("LangManClient1"));
    if (m_windowName.isEmpty())
        throw Error(messageText(msg::kWindowUnnamed));
    // Recording comes before apply so that the design texts are read before any translation
    // replaces them.
    recordTree(window, true);
    connect(&engine, &LangManEngine::languageChanged, this, &LangManClient::apply);
    apply();
}

void LangManClient::recordTree(QObject *object, bool isRoot)
{
    if (!isRoot) {
        auto *widget = qobject_cast<QWidget *>(object);
        // Another window inside this one translates itself; menus belong here.
        if (widget && widget->isWindow() && !qobject_cast<QMenu *>(widget))
            return;
    }
    // Parents are recorded before their children; a child window that is skipped is left out
    // together with its whole subtree.
    record(object, isRoot);
    for (QObject *child : object->children())
        recordTree(child, false);
}

void LangManClient::record(QObject *object, bool isRoot)
{
    const QString name = object->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return;
    // Example: a QLabel named LabelCount showing "Count" gives the key "LabelCount.text" with the
    // design text "Count".
    const auto add = [&](const char *property, const QString &design, Setter set) {
        if (!design.isEmpty())
            m_entries.push_back(
                {name + QLatin1Char('.') + QLatin1String(property), std::move(set), design});
    };

    if (auto *action = qobject_cast<QAction *>(object)) {
        add("text", action->text(),
            guarded(action, [](QAction *a, const QString &t) { a->setText(t); }));
        return;
    }
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return;
    if (isRoot)
        add("windowTitle", widget->windowTitle(),
            guarded(widget, [](QWidget *w, const QString &t) { w->setWindowTitle(t); }));
    if (auto *label = qobject_cast<QLabel *>(widget))
        add("text", label->text(),
            guarded(label, [](QLabel *l, const QString &t) { l->setText(t); }));
    else if (auto *tool = qobject_cast<QToolButton *>(widget); tool && tool->defaultAction())
        ; // shows its action's text, which is translated with the action
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        add("text", button->text(),
            guarded(button, [](QAbstractButton *b, const QString &t) { b->setText(t); }));
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        add("title", group->title(),
            guarded(group, [](QGroupBox *g, const QString &t) { g->setTitle(t); }));
    else if (auto *menu = qobject_cast<QMenu *>(widget))
        add("title", menu->title(),
            guarded(menu, [](QMenu *m, const QString &t) { m->setTitle(t); }));
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        add("placeholderText", edit->placeholderText(),
            guarded(edit, [](QLineEdit *e, const QString &t) { e->setPlaceholderText(t); }));

    if (QTabWidget *tabs = tabWidgetOfPage(widget)) {
        // The index is looked up here only to read the design text; the setter finds the owner and
        // the index again at each call, so a page moved to another position keeps its text.
        add("tabText", tabs->tabText(tabs->indexOf(widget)),
            guarded(widget, [](QWidget *page, const QString &t) {
                if (QTabWidget *owner = tabWidgetOfPage(page))
                    owner->setTabText(owner->indexOf(page), t);
            }));
    }
    add("toolTip", widget->toolTip(),
        guarded(widget, [](QWidget *w, const QString &t) { w->setToolTip(t); }));
}

void LangManClient::addEntry(const QString &key, Setter setter, const QString &designText)
{
    m_entries.push_back({key, std::move(setter), designText});
    const Entry &entry = m_entries.back();
    // Falls back to the design text once the engine has been destroyed, because the QPointer is
    // then null.
    entry.set(m_engine ? m_engine->text(m_windowName, key).value_or(designText) : designText);
}

void LangManClient::apply()
{
    // Also runs for English: the engine gives no text there, so each component gets its design
    // text back.
    for (const Entry &entry : m_entries) {
        const auto text = m_engine ? m_engine->text(m_windowName, entry.key) : std::nullopt;
        entry.set(text.value_or(entry.design));
    }
}

QStringList LangManClient::keys() const
{
    QStringList out;
    for (const Entry &entry : m_entries)
        out.append(entry.key);
    return out;
}

QString LangManClient::designText(const QString &key) const
{
    // A linear search; with duplicate keys the first recorded entry wins, and an unknown key gives
    // an empty string.
    for (const Entry &entry : m_entries) {
        if (entry.key == key)
            return entry.design;
    }
    return {};
}

} // namespace hvq
