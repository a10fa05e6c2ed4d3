#pragma once

#include "ui/dialogs/FramedDialog.h"

#include <memory>

class QLabel;
class QPushButton;
namespace Ui
{
class InfoForm;
}

namespace hvq
{

// The information window: one message and an OK button. Its callers pass
// texts already in the current language, so it has no language client.
class TInfoForm : public FramedDialog
{
    Q_OBJECT
public:
    explicit TInfoForm(QWidget *mainWindow);
    ~TInfoForm() override;

    // Shows text modally until OK or Esc; line breaks start new lines, a line
    // wider than the window wraps, and the window grows to show every line.
    int DlgShow(const QString &text);

    QLabel *Label2() const;
    QPushButton *BitBtn1() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToText();

    std::unique_ptr<Ui::InfoForm> m_ui;
    int m_designHeight = 0;
    int m_designLabelHeight = 0;
    int m_designButtonTop = 0;
};

} // namespace hvq
