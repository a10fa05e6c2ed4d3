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
// show it modally, and read the result: 1 confirmed, 2 cancelled. OK has the
// focus when it opens; Enter presses the focused button, Esc cancels.
class TPytForm : public FramedDialog
{
    Q_OBJECT
public:
    TPytForm(LangManEngine &engine, QWidget *mainWindow);
    ~TPytForm() override;

    int NumerKomunikatu = 0;

    QLabel *Label1() const;
    QLabel *Label2() const;
    QPushButton *BitBtn1() const;
    QPushButton *BitBtn2() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::PytForm> m_ui;
};

} // namespace hvq
