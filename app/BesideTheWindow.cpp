#include "app/BesideTheWindow.h"

#include "ui/dialogs/TProgresForm.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QThread>
#include <exception>
#include <memory>

namespace hvq
{

void runBesideTheWindow(TProgresForm &progress, const std::function<void()> &step,
                        const std::function<void()> &cancel)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);

    // The progress window as its caller left it comes back afterwards.
    QProgressBar &bar = *progress.ProgressBar1();
    const int minimum = bar.minimum();
    const int maximum = bar.maximum();
    const int value = bar.value();
    const bool wasVisible = progress.isVisible();
    const Qt::WindowModality modality = progress.windowModality();
    bar.setRange(0, 0); // busy, for as long as it takes
    progress.setCancelEnabled(static_cast<bool>(cancel));
    const QMetaObject::Connection cancelling =
        cancel ? QObject::connect(&progress, &TProgresForm::cancelRequested, &loop,
                                  [&cancel] { cancel(); })
               : QMetaObject::Connection();
    // Modal meanwhile: nothing else may start while the step runs.
    progress.hide();
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();

    thread->start();
    loop.exec();
    thread->wait();

    QObject::disconnect(cancelling);
    progress.hide();
    progress.setWindowModality(modality);
    bar.setRange(minimum, maximum);
    bar.setValue(value);
    progress.setCancelEnabled(false);
    if (wasVisible)
        progress.show();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace hvq
