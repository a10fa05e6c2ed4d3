#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <functional>

namespace hvq
{

class TProgresForm;

// Runs `step` on a thread of its own while the window's event loop goes on,
// so that the windows repaint and move meanwhile, and returns when it has
// ended, passing on what it threw. The progress window shows a busy bar
// meanwhile, with `what` the step does when given, above the other windows
// and blocking them; with `cancel`, its Cancel (and Esc) calls it, on the
// window's thread, to ask the step to end. The step must not touch widgets
// or the window's database connection.
void runBesideTheWindow(TProgresForm &progress, const std::function<void()> &step,
                        const std::function<void()> &cancel = {}, const QString &what = {});

// The busy pointer for the scope of a long operation.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace hvq
