#include "ui/dialogs/TProgresForm.h"

#include "platform/lang/LangManClient.h"
#include "ui_ProgresForm.h"

namespace hvq
{

TProgresForm::TProgresForm(LangManEngine &engine, QWidget *mainWindow)
    : FramedDialog(mainWindow, true), m_ui(std::make_unique<Ui::ProgresForm>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);
    applyLook();
    new LangManClient(engine, this);
    ProgressStart();
}

TProgresForm::~TProgresForm() = default;

void TProgresForm::ProgressStart()
{
    for (QLabel *label : {LabSearch(), LabImport(), LabNodevice(), LabError()})
        label->hide();
    ProgressBar1()->setValue(0);
}

QLabel *TProgresForm::LabSearch() const
{
    return m_ui->LabSearch;
}
QLabel *TProgresForm::LabImport() const
{
    return m_ui->LabImport;
}
QLabel *TProgresForm::LabNodevice() const
{
    return m_ui->LabNodevice;
}
QLabel *TProgresForm::LabError() const
{
    return m_ui->LabError;
}
QProgressBar *TProgresForm::ProgressBar1() const
{
    return m_ui->ProgressBar1;
}

} // namespace hvq
