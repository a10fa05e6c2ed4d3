#pragma once

#include "ui/dialogs/FramedDialog.h"

#include <memory>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui
{
class FormEditName;
}

namespace hvq
{

class LangManEngine;

// The name entry window. The caller moves it, sets the text of Edit1, shows
// it modally and, on result 1, reads Edit1. Enter accepts and Esc cancels
// whichever control has the focus.
class TFormEditName : public FramedDialog
{
    Q_OBJECT
public:
    TFormEditName(LangManEngine &engine, QWidget *mainWindow);
    ~TFormEditName() override;

    QLabel *Label1() const;
    QLineEdit *Edit1() const;
    QPushButton *BitBtn1() const;
    QPushButton *BitBtn2() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The window sees Enter and Esc before its controls do.
    bool FormKeyDown(const QKeyEvent *event);

    std::unique_ptr<Ui::FormEditName> m_ui;
};

} // namespace hvq
