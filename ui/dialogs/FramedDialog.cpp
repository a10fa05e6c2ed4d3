/*
 * Gives the program's small dialogs their shared look. The constructor only records whether to
 * centre. applyLook restyles the dialog once its widgets exist. paintEvent draws the frame over
 * the filled background. showEvent moves the dialog onto its owner's centre before it appears.
 */
#include "ui/dialogs/FramedDialog.h"

#include "platform/Fonts.h"

#include <QPainter>

namespace hvq
{

FramedDialog::FramedDialog(QWidget *mainWindow, bool centreOnMainWindow)
    : QDialog(mainWindow), m_centre(centreOnMainWindow)
{
    registerTahoma();
}

void FramedDialog::applyLook()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xCC, 0xE7, 0xF8));
    setPalette(p);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(kFontPixels);
    setFont(f);
    // Fixes the size the dialog has at this moment, which is why applyLook must run after the
    // widgets and layout are set up.
    setFixedSize(size());
}

void FramedDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x80, 0x00, 0x00));
    // Four bars rather than a stroked rectangle: crisp at any scale.
    const int w = width();
    const int h = height();
    painter.drawRect(0, 0, w, 2);
    // The bars sit at the edges of width by height. The bottom bar starts at h - 2, so a
    // 300-px-tall dialog gets rows 298 and 299.
    painter.drawRect(0, h - 2, w, 2);
    painter.drawRect(0, 0, 2, h);
    painter.drawRect(w - 2, 0, 2, h);
}

void FramedDialog::showEvent(QShowEvent *event)
{
    if (m_centre && parentWidget()) {
        // Uses the owner's top-level window, so a dialog whose parent is an inner widget still
        // centres on the whole main window.
        const QRect owner = parentWidget()->window()->frameGeometry();
        QRect mine = frameGeometry();
        mine.moveCenter(owner.center());
        move(mine.topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace hvq
