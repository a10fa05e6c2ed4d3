#include "ui/dialogs/TInfoForm.h"

#include "ui_InfoForm.h"

#include <algorithm>

namespace hvq
{

TInfoForm::TInfoForm(QWidget *mainWindow)
    : FramedDialog(mainWindow, true), m_ui(std::make_unique<Ui::InfoForm>())
{
    m_ui->setupUi(this);
    applyLook();
    // Above the progress window, which stays on top and may stay visible
    // behind a message.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    m_ui->BitBtn1->setDefault(true); // Enter closes it wherever the focus is
    m_ui->Label2->setTextFormat(Qt::PlainText);
    // A long message wraps rather than being cut off at the edge.
    m_ui->Label2->setWordWrap(true);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, [this] { done(kModalOk); });
    m_designHeight = height();
    m_designLabelHeight = m_ui->Label2->height();
    m_designButtonTop = m_ui->BitBtn1->y();
}

void TInfoForm::fitToText()
{
    // An import's counts and notes may take more lines than the designed
    // label holds: the window grows downwards to show them all, and goes
    // back to its designed size for a shorter message.
    QLabel *label = m_ui->Label2;
    const int extra = std::max(0, label->heightForWidth(label->width()) - m_designLabelHeight);
    label->resize(label->width(), m_designLabelHeight + extra);
    m_ui->BitBtn1->move(m_ui->BitBtn1->x(), m_designButtonTop + extra);
    setFixedSize(width(), m_designHeight + extra);
}

TInfoForm::~TInfoForm() = default;

int TInfoForm::DlgShow(const QString &text)
{
    m_ui->Label2->setText(text);
    fitToText();
    return exec();
}

void TInfoForm::showEvent(QShowEvent *event)
{
    FramedDialog::showEvent(event);
    raise();
    activateWindow();
    m_ui->BitBtn1->setFocus();
}

QLabel *TInfoForm::Label2() const
{
    return m_ui->Label2;
}
QPushButton *TInfoForm::BitBtn1() const
{
    return m_ui->BitBtn1;
}

} // namespace hvq
