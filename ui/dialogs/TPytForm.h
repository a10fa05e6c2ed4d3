#pragma once

#include "ui/dialogs/FramedDialog.h"

#include <memory>

class QLabel;
class QPushButton;
namespace Ui
{
class PytForm;
}

namespace hvq
{

class LangManEngine;

// The confirmation window asked before deleting. Set NumerKomunikatu (1
// records, 2 an object with its records; other numbers show no message),
// show it modally, and read the result: 1 confirmed, 2 cancelled. Cancel has
// the focus when it opens, so that Enter alone deletes nothing; Enter presses
// the focused button, Esc cancels. Below the message it names what goes.
class TPytForm : public FramedDialog
{
    Q_OBJECT
public:
    TPytForm(LangManEngine &engine, QWidget *mainWindow);
    ~TPytForm() override;

    int NumerKomunikatu = 0;

    // What the next showing names: a sample by its number, species and
    // name, or a count of marked results; cleared by clearSubject.
    void describeSample(const QString &number, const QString &species, const QString &name);
    void describeMarkedResults(int count);
    void clearSubject();
    QLabel *LabSubject() const { return m_subject; }

    QLabel *Label1() const;
    QLabel *Label2() const;
    QPushButton *BitBtn1() const;
    QPushButton *BitBtn2() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::PytForm> m_ui;
    QLabel *m_subject = nullptr;
    QString m_sampleText;
    QString m_markedText;
};

} // namespace hvq
