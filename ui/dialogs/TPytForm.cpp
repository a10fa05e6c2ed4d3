/*
 * Builds the delete confirmation window and lays it out again each time it is shown. The
 * constructor connects OK and Cancel to the two dialog results, adds a hidden, wrapping subject
 * label and gives a language client the two subject formats. describeSample, describeMarkedResults
 * and clearSubject only set that label's text. showEvent then shows the message chosen by
 * NumerKomunikatu, places the subject under it when it has text, moves both buttons below and
 * fixes the window height to fit.
 */
#include "ui/dialogs/TPytForm.h"

#include "platform/lang/LangManClient.h"
#include "ui_PytForm.h"

#include <QLabel>
#include <QPushButton>

namespace hvq
{

namespace
{
// Design texts of the subject, kept until the language client sets a translation. The %1 and %2
// places are filled by describeSample and describeMarkedResults.
constexpr const char *kSampleDesign = "Sample %1, %2";
constexpr const char *kMarkedDesign = "Marked results: %1";
// The design's positions of the buttons and the margin below them.
constexpr int kButtonsTop = 78;
constexpr int kBottomMargin = 14;
// Space between the bottom of the subject and the top of the buttons.
constexpr int kSubjectGap = 12;
} // namespace

TPytForm::TPytForm(LangManEngine &engine, QWidget *mainWindow)
    : FramedDialog(mainWindow, true), m_ui(std::make_unique<Ui::PytForm>())
{
    m_ui->setupUi(this);
    applyLook();
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    // Not part of the design: created here, owned by the window, and shown only when it has text.
    m_subject = new QLabel(this);
    m_subject->setObjectName(QStringLiteral("LabSubject"));
    m_subject->setAlignment(Qt::AlignCenter);
    m_subject->setWordWrap(true);
    // Plain text, so any markup characters in a sample name show as typed.
    m_subject->setTextFormat(Qt::PlainText);
    m_subject->setFont(font());
    m_subject->hide();
    auto *client = new LangManClient(engine, this);
    // The design texts also serve as the design defaults handed to the client.
    m_sampleText = QString::fromUtf8(kSampleDesign);
    m_markedText = QString::fromUtf8(kMarkedDesign);
    client->addEntry(
        QStringLiteral("msgSample.text"), [this](const QString &text) { m_sampleText = text; },
        m_sampleText);
    client->addEntry(
        QStringLiteral("msgMarkedResults.text"),
        [this](const QString &text) { m_markedText = text; }, m_markedText);
}

void TPytForm::describeSample(const QString &number, const QString &species, const QString &name)
{
    // A name of hundreds of characters would make the window as tall as the
    // screen; its start tells which sample it is.
    constexpr int kShownNameLength = 80;
    // For example, number "12" and species "oak" give "Sample 12, oak". A trimmed name over 80
    // characters keeps its first 80 plus an ellipsis. A name that is empty after trimming adds no
    // second line.
    QString text = m_sampleText.arg(number, species);
    const QString shown = name.trimmed();
    if (!shown.isEmpty())
        text += QLatin1Char('\n') + (shown.size() > kShownNameLength
                                         ? shown.left(kShownNameLength) + QChar(0x2026)
                                         : shown);
    m_subject->setText(text);
}

void TPytForm::describeMarkedResults(int count)
{
    m_subject->setText(m_markedText.arg(count));
}

void TPytForm::clearSubject()
{
    m_subject->clear();
}

TPytForm::~TPytForm() = default;

void TPytForm::showEvent(QShowEvent *event)
{
    m_ui->Label1->setVisible(NumerKomunikatu == 1);
    m_ui->Label2->setVisible(NumerKomunikatu == 2);
    // The subject goes between the message and the buttons, which move
    // down by its height.
    const QRect message = m_ui->Label1->geometry();
    int buttonsTop = kButtonsTop;
    m_subject->setVisible(!m_subject->text().isEmpty());
    // isVisibleTo(this) tests only the label's own setting, apart from whether the window itself
    // counts as visible yet.
    if (m_subject->isVisibleTo(this)) {
        // The subject starts on the first pixel row below Label1's rectangle, whichever message
        // shows. If the message ends at 60 and the subject wraps to 34, the buttons go to 61 + 34
        // + 12 = 107.
        const int height = m_subject->heightForWidth(message.width());
        m_subject->setGeometry(message.left(), message.bottom() + 1, message.width(), height);
        buttonsTop = message.bottom() + 1 + height + kSubjectGap;
    }
    for (QPushButton *button : {m_ui->BitBtn1, m_ui->BitBtn2})
        button->move(button->x(), buttonsTop);
    // Without a subject, buttons 25 high at 78 give a window 78 + 25 + 14 = 117 high.
    setFixedSize(width(), buttonsTop + m_ui->BitBtn1->height() + kBottomMargin);
    FramedDialog::showEvent(event);
    m_ui->BitBtn2->setDefault(true);
    m_ui->BitBtn2->setFocus();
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
