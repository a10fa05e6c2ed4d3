/*
 * Helpers shared by the dialog tests. runModal opens a dialog modally and runs scripted actions
 * from inside its event loop, with a 2-second limit. pressKey sends a key to the focused control,
 * and saveScreenshot writes a PNG under the build folder.
 */
#include "DialogTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QTimer>

namespace hvq::test
{

int runModal(QDialog &dialog, const std::function<void()> &actions)
{
    // A zero-delay timer runs the actions only once exec has started its loop and shown the
    // dialog. The dialog is made active so that focus and keys behave as they do for a user.
    QTimer::singleShot(0, &dialog, [&dialog, actions] {
        QApplication::setActiveWindow(&dialog);
        actions();
    });
    // If the dialog is still open after 2000 ms, it is closed with -99. If the actions already
    // closed it, this does nothing.
    QTimer::singleShot(2000, &dialog, [&dialog] {
        if (dialog.isVisible())
            dialog.done(-99);
    });
    // exec blocks until the dialog closes and returns the code passed to done, or the accept or
    // reject result.
    return dialog.exec();
}

void pressKey(QDialog &dialog, int key)
{
    // When nothing has the focus, the key goes to the dialog itself.
    QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}

void saveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(HVQ_BINARY_DIR "screenshots");
    // mkpath creates the folder when it is missing and also succeeds when it already exists.
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace hvq::test
