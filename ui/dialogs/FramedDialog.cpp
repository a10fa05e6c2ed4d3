#include "ui/dialogs/FramedDialog.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>

namespace hvq
{

void registerProgramFonts()
{
    static const bool done = [] {
        if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
            return true;
        for (const char *file : {"tahoma.ttf", "tahomabd.ttf"}) {
            const QString path = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
        return true;
    }();
    (void)done;
}

FramedDialog::FramedDialog(QWidget *mainWindow, bool centreOnMainWindow)
    : QDialog(mainWindow), m_centre(centreOnMainWindow)
{
    registerProgramFonts();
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
    painter.drawRect(0, h - 2, w, 2);
    painter.drawRect(0, 0, 2, h);
    painter.drawRect(w - 2, 0, 2, h);
}

void FramedDialog::showEvent(QShowEvent *event)
{
    if (m_centre && parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        QRect mine = frameGeometry();
        mine.moveCenter(owner.center());
        move(mine.topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace hvq
