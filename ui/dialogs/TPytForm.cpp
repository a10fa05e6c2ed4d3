#include "ui/dialogs/TPytForm.h"

#include "platform/lang/LangManClient.h"
#include "ui_PytForm.h"

namespace hvq
{

TPytForm::TPytForm(LangManEngine &engine, QWidget *mainWindow)
    : FramedDialog(mainWindow, true), m_ui(std::make_unique<Ui::PytForm>())
{
    m_ui->setupUi(this);
    applyLook();
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    new LangManClient(engine, this);
}

TPytForm::~TPytForm() = default;

void TPytForm::showEvent(QShowEvent *event)
{
    m_ui->Label1->setVisible(NumerKomunikatu == 1);
    m_ui->Label2->setVisible(NumerKomunikatu == 2);
    FramedDialog::showEvent(event);
    m_ui->BitBtn1->setFocus();
}

QLabel *TPytForm::Label1() const
{
    return m_ui->Label1;
}
QLabel *TPytForm::Label2() const
{
    return m_ui->Label2;
}
QPushButton *TPytForm::BitBtn1() const
{
    return m_ui->BitBtn1;
}
QPushButton *TPytForm::BitBtn2() const
{
    return m_ui->BitBtn2;
}

} // namespace hvq
