#include "app/BesideTheWindow.h"

#include "ui/dialogs/TProgresForm.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <exception>
#include <memory>

namespace hvq
{

void runBesideTheWindow(TProgresForm &progress, const std::function<void()> &step,
                        const std::function<void()> &cancel, const QString &what)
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
    // What the step does, in the caption line and the headline's room above
    // it (no headline shows meanwhile), wrapped.
    QLabel &caption = *progress.LabCount();
    const QString captionText = caption.text();
    const bool captionShown = caption.isVisibleTo(&progress);
    const QRect captionPlace = caption.geometry();
    const bool captionWraps = caption.wordWrap();
    if (!what.isEmpty()) {
        caption.setText(what);
        caption.setWordWrap(true);
        caption.setGeometry(captionPlace.adjusted(0, -captionPlace.top() + 4, 0, 0));
        caption.show();
    }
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
    caption.setText(captionText);
    caption.setWordWrap(captionWraps);
    caption.setGeometry(captionPlace);
    caption.setVisible(captionShown);
    progress.setCancelEnabled(false);
    if (wasVisible)
        progress.show();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace hvq
