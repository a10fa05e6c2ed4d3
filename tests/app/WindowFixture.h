#pragma once

#include "app/MainUniHVQForm.h"
#include "app/ProgramObjects.h"
#include "support/TestProgramDir.h"
#include "ui_MainUniHVQForm.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace hvq::test
{

// A main window over a fresh program folder, with errors collected instead
// of shown in a message box.
struct Window {
    TestProgramDir dir;
    QTemporaryDir config;
    QStringList errors;
    Clock *clock = nullptr;
    QString databaseFile; // empty: the program folder's
    // A run of the program: its objects, then the window that uses them.
    std::unique_ptr<ProgramObjects> objects;
    std::unique_ptr<TMainUniHVQForm> form;

    void create()
    {
        MainWindowOptions o;
        o.programPath = dir.path();
        o.settingsFile = config.filePath("KorviHVD.cfp");
        o.showError = [this](const QString &text) { errors << text; };
        o.clock = clock;
        o.database.location = databaseFile;
        form.reset();
        objects.reset();
        objects = std::make_unique<ProgramObjects>();
        form = std::make_unique<TMainUniHVQForm>(*objects, o);
    }
    void show()
    {
        if (!form)
            create();
        form->show();
        QCoreApplication::processEvents();
    }
    void restart()
    {
        form->close();
        form.reset();
        show();
    }
};

// Answers a modal dialog with `result` whenever it opens, noting each time.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer(QDialog &dialog, int result, std::function<void()> onOpen = {})
        : m_dialog(dialog), m_result(result), m_onOpen(std::move(onOpen))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_dialog.isVisible()) {
                ++opened;
                if (m_onOpen)
                    m_onOpen();
                m_dialog.done(m_result);
            }
        });
        m_timer.start();
    }
    int opened = 0;

private:
    QDialog &m_dialog;
    int m_result;
    std::function<void()> m_onOpen;
    QTimer m_timer;
};

} // namespace hvq::test
