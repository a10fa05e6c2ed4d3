/*
 * A name entry dialog built from its designer form on the shared framed look. Enter and Esc are
 * caught both by an event filter on every child and by the dialog's own key handler. Both routes
 * close the dialog through FormKeyDown, with the OK or Cancel result, just as the two buttons do.
 * When shown, the edit field gets the focus with its text selected.
 */
#include "ui/dialogs/TFormEditName.h"

#include "platform/lang/LangManClient.h"
#include "ui_FormEditName.h"

#include <QKeyEvent>

namespace hvq
{

TFormEditName::TFormEditName(LangManEngine &engine, QWidget *mainWindow)
    : FramedDialog(mainWindow, false), m_ui(std::make_unique<Ui::FormEditName>())
{
    m_ui->setupUi(this);
    applyLook();
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    // Only children that exist now are filtered. A widget added later would not get this Enter and
    // Esc handling.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    new LangManClient(engine, this);
}

TFormEditName::~TFormEditName() = default;

// Returns true when it handled the key, so the filter swallows the event and the key handler skips
// the base class.
bool TFormEditName::FormKeyDown(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        done(kModalCancel);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(kModalOk);
        return true;
    default:
        return false;
    }
}

bool TFormEditName::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    return FramedDialog::eventFilter(watched, event);
}

void TFormEditName::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        FramedDialog::keyPressEvent(event);
}

void TFormEditName::showEvent(QShowEvent *event)
{
    FramedDialog::showEvent(event);
    // Selecting the preset text means the first key typed replaces it.
    m_ui->Edit1->setFocus();
    m_ui->Edit1->selectAll();
}

QLabel *TFormEditName::Label1() const
{
    return m_ui->Label1;
}
QLineEdit *TFormEditName::Edit1() const
{
    return m_ui->Edit1;
}
QPushButton *TFormEditName::BitBtn1() const
{
    return m_ui->BitBtn1;
}
QPushButton *TFormEditName::BitBtn2() const
{
    return m_ui->BitBtn2;
}

} // namespace hvq
