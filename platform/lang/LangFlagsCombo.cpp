/*
 * Fills the combo from the engine's language list, one entry per position with its flag icon, its
 * name and its ISO code as item data. The combo refills whenever the engine emits languagesListed.
 * Positions the engine reports as unavailable are disabled and hidden in the list view. activated,
 * which Qt emits only on user interaction, leads to userChose, which asks the click handler before
 * switching the engine. fill and setItemIndex block the combo's own signals, so index changes made
 * from code reach no listener.
 */
#include "platform/lang/LangFlagsCombo.h"

#include "platform/lang/LangManEngine.h"

#include <QFile>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QSvgRenderer>

namespace hvq
{

namespace
{

// The flag scaled into the icon box with its own proportions, centred, with
// a thin outline so that white stripes stay visible on a white list.
QIcon flagIcon(const QString &path, QSize box)
{
    // A missing or unreadable file gives a null icon, and the entry then shows only its name.
    if (!QFile::exists(path))
        return {};
    QPixmap pixmap(box);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF target;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return {};
        QSizeF size = renderer.defaultSize();
        // For example, a square flag fitted into the 24x16 box becomes 16x16 and is placed at
        // offset (4, 0).
        size.scale(QSizeF(box), Qt::KeepAspectRatio);
        target = QRectF(
            QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
        renderer.render(&painter, target);
    } else {
        const QPixmap picture(path);
        if (picture.isNull())
            return {};
        const QPixmap scaled = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        target = QRectF(
            QPointF((box.width() - scaled.width()) / 2.0, (box.height() - scaled.height()) / 2.0),
            QSizeF(scaled.size()));
        painter.drawPixmap(target.topLeft(), scaled);
    }
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the flag's area.
    painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
    return QIcon(pixmap);
}

} // namespace

LangFlagsCombo::LangFlagsCombo(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("LangFlagsCombo1"));
    setFixedSize(kDesignSize);
    setIconSize(kFlagSize);
    connect(this, &QComboBox::activated, this, &LangFlagsCombo::userChose);
}

LangFlagsCombo::LangFlagsCombo(LangManEngine &engine, QWidget *parent) : LangFlagsCombo(parent)
{
    setEngine(engine);
}

void LangFlagsCombo::setEngine(LangManEngine &engine)
{
    // Drops the old engine's connections, so its languagesListed no longer refills this combo.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = &engine;
    connect(&engine, &LangManEngine::languagesListed, this, &LangFlagsCombo::fill);
    fill();
}

void LangFlagsCombo::fill()
{
    const QSignalBlocker blocker(this);
    // The previous index is saved before clear() resets it. After the refill it is restored only
    // if that position is still choosable: if position 2 now has an empty ISO code, nothing is
    // selected.
    const int previous = currentIndex();
    clear();
    // Without an engine the combo stays empty.
    if (!m_engine)
        return;
    for (int i = 0; i < m_engine->count(); ++i) {
        const LanguageInfo info = m_engine->language(i);
        addItem(flagIcon(info.flag, kFlagSize), info.name, info.iso);
        showPosition(i, m_engine->isAvailable(i));
    }
    setCurrentIndex(isChoosable(previous) ? previous : -1);
}

void LangFlagsCombo::showPosition(int position, bool available)
{
    // An empty position is not enabled, so neither a click, the arrow keys
    // nor the wheel reach it, and hidden in the drop-down list, so that the
    // list shows no gap. The list view keeps hidden rows across a refill:
    // every row is set either way.
    if (auto *items = qobject_cast<QStandardItemModel *>(model())) {
        if (QStandardItem *item = items->item(position)) {
            const Qt::ItemFlags choosable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            item->setFlags(available ? item->flags() | choosable : item->flags() & ~choosable);
        }
    }
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setRowHidden(position, !available);
}

bool LangFlagsCombo::isChoosable(int position) const
{
    return position >= 0 && position < count() && !isoCode(position).isEmpty();
}

void LangFlagsCombo::setItemIndex(int position)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(isChoosable(position) ? position : -1);
}

QString LangFlagsCombo::isoCode(int position) const
{
    if (position < 0 || position >= count())
        return {};
    return itemData(position).toString();
}

void LangFlagsCombo::userChose(int position)
{
    // The handler runs even when the user picks the current language again. When it returns false,
    // the engine is not touched.
    if (m_clickHandler && !m_clickHandler())
        return;
    const QString iso = isoCode(position);
    // Switches only to a different language, so picking the current one again does nothing.
    if (m_engine && !iso.isEmpty() && iso != m_engine->currentIso())
        m_engine->switchLanguage(iso);
}

} // namespace hvq
