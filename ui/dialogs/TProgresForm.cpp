/*
 * Builds the import's progress window, which does not block the main window, and keeps its count
 * line in the current language. The constructor lays out the design, connects Cancel to
 * cancelRequested and gives a language client three count formats, each with a setter that stores
 * the translated text in a member. ProgressStart then resets the window. showReceived and
 * showStoring fill the count line from those formats. reject and closeEvent only emit
 * cancelRequested; the caller stops the work and hides the window.
 */
#include "ui/dialogs/TProgresForm.h"

#include "platform/lang/LangManClient.h"
#include "ui_ProgresForm.h"

#include <QCloseEvent>

namespace hvq
{

TProgresForm::TProgresForm(LangManEngine &engine, QWidget *mainWindow)
    : FramedDialog(mainWindow, true), m_ui(std::make_unique<Ui::ProgresForm>())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // Not modal: the main window stays usable while this one is shown.
    setModal(false);
    applyLook();
    QFont count = font();
    count.setPixelSize(15); // a count and a rate in every language fit the line
    m_ui->LabCount->setFont(count);
    m_ui->btnCancel->setIcon(QIcon(QStringLiteral(":/images/icons/cancel.svg")));
    m_ui->btnCancel->setIconSize(QSize(24, 24));
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TProgresForm::cancelRequested);
    // Owned by the window through its Qt parent, so it is deleted with it.
    auto *client = new LangManClient(engine, this);
    client->addEntry(
        QStringLiteral("msgReceived.text"), [this](const QString &t) { m_receivedText = t; },
        QStringLiteral("%1 records received"));
    client->addEntry(
        QStringLiteral("msgReceivedRate.text"),
        [this](const QString &t) { m_receivedRateText = t; },
        QStringLiteral("%1 records received, %2 a second"));
    client->addEntry(
        QStringLiteral("msgStoring.text"), [this](const QString &t) { m_storingText = t; },
        QStringLiteral("Storing %1 records"));
    // Last step, so the window starts with every status label hidden and Cancel disabled.
    ProgressStart();
}

TProgresForm::~TProgresForm() = default;

void TProgresForm::ProgressStart()
{
    for (QLabel *label : {LabSearch(), LabImport(), LabNodevice(), LabError()})
        label->hide();
    m_ui->LabCount->clear();
    ProgressBar1()->setValue(0);
    setCancelEnabled(false); // until the caller offers it
}

void TProgresForm::showReceived(int records, double recordsPerSecond)
{
    // A rate of 0 or less counts as unknown and picks the format without a rate. The rate is
    // rounded: 250 records at 12.6 a second give "250 records received, 13 a second" with the
    // design format.
    m_ui->LabCount->setText(recordsPerSecond > 0
                                ? m_receivedRateText.arg(records).arg(qRound(recordsPerSecond))
                                : m_receivedText.arg(records));
}

void TProgresForm::showStoring(int records)
{
    m_ui->LabCount->setText(m_storingText.arg(records));
}

void TProgresForm::setCancelEnabled(bool enabled)
{
    m_ui->btnCancel->setEnabled(enabled);
}

void TProgresForm::reject()
{
    // Esc: the same as Cancel; the window stays until its caller hides it.
    if (m_ui->btnCancel->isEnabled())
        Q_EMIT cancelRequested();
}

void TProgresForm::closeEvent(QCloseEvent *event)
{
    // Closed by the system (closing every window): what runs is cancelled.
    Q_EMIT cancelRequested();
    // Unlike Esc, this emits even while Cancel is disabled. Accepting the event lets the window
    // close.
    event->accept();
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
QLabel *TProgresForm::LabCount() const
{
    return m_ui->LabCount;
}
QPushButton *TProgresForm::btnCancel() const
{
    return m_ui->btnCancel;
}

} // namespace hvq
