/*
 * A contact window showing the maker's data from the contact file in the program folder, with
 * icons that open the configured links. The constructor builds the look and icons and installs an
 * event filter on the clickable labels. The data is read by fill on every show, so edits to the
 * file appear the next time the window opens. Left-button releases on those labels go through
 * eventFilter to openSite or openLink, which hand non-empty links to the stored opener. The
 * language number decides whether the domestic or the international labels are visible.
 */
#include "ui/dialogs/TFormKontakt.h"

#include "platform/Fonts.h"

#include "ui/dialogs/FramedDialog.h"
#include "ui/dialogs/SvgPixmap.h"
#include "ui_FormKontakt.h"

#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

namespace hvq
{

namespace
{

// One icon: the object name of its label in the form, the picture's base name among the icon
// resources, and its square size in pixels.
struct Icon {
    const char *label;
    const char *picture;
    int size;
};
constexpr Icon kIcons[] = {
    {"Image7", "phone", 22},     {"Image3", "web", 22},      {"Image6", "mail", 22},
    {"Image4", "facebook", 36},  {"Image5", "linkedin", 36}, {"Image8", "youtube", 36},
    {"Image1", "instagram", 36},
};

} // namespace

// The opener defaults to the desktop's URL handler. It is held as a callable, which openLink
// checks is set before calling it.
TFormKontakt::TFormKontakt(QString programPath, LanguageNumber languageNumber, QWidget *mainWindow)
    : QDialog(mainWindow), m_ui(std::make_unique<Ui::FormKontakt>()),
      m_programPath(std::move(programPath)), m_languageNumber(std::move(languageNumber)),
      m_open([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    registerTahoma();
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(size());
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE1, 0xF1, 0xFB));
    setPalette(p);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    f.setBold(true);
    setFont(f);

    // Icons are rendered at the window's pixel ratio so they stay sharp on scaled displays.
    const qreal ratio = devicePixelRatioF();
    m_ui->Image2->setPixmap(
        svgPixmap(QStringLiteral(":/images/icons/logo.svg"), m_ui->Image2->size(), ratio));
    for (const Icon &icon : kIcons) {
        // Every label name in kIcons must exist in the form, because the result of findChild is
        // used without a check.
        QLabel *target = findChild<QLabel *>(QLatin1String(icon.label));
        target->setPixmap(svgPixmap(QStringLiteral(":/images/icons/%1.svg").arg(icon.picture),
                                    QSize(icon.size, icon.size), ratio));
    }
    // The texts come from a file outside the program: shown as they are
    // written, never read as markup that could load pictures or change the
    // window's look.
    for (QLabel *text : {m_ui->LabelPL, m_ui->LabelINT, m_ui->LabelPLtel, m_ui->LabelINTtel,
                         m_ui->Label3pl, m_ui->Label3int, m_ui->Label4}) {
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::NoTextInteraction);
        text->setOpenExternalLinks(false);
    }
    for (QLabel *link : {m_ui->Label3pl, m_ui->Label3int, m_ui->Label4}) {
        QPalette lp = link->palette();
        lp.setColor(QPalette::WindowText, QColor(0x1A, 0x4F, 0x8B));
        link->setPalette(lp);
        QFont lf = link->font();
        lf.setUnderline(true);
        link->setFont(lf);
    }
    for (QLabel *clickable : {m_ui->Label3pl, m_ui->Label3int, m_ui->Image3, m_ui->Label4,
                              m_ui->Image6, m_ui->Image4, m_ui->Image5, m_ui->Image8, m_ui->Image1})
        clickable->installEventFilter(this);
    // Only BitBtn1 closes with OK; Esc goes through reject and gives Cancel.
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, [this] { done(kModalOk); });
}

TFormKontakt::~TFormKontakt() = default;

void TFormKontakt::reject()
{
    done(kModalCancel);
}

void TFormKontakt::fill()
{
    // The file is reread on every show from the folder given at construction. A missing file
    // leaves every label empty.
    m_data = ContactData::load(QDir(m_programPath).filePath(ContactData::kFileName));
    m_ui->LabelPL->setText(m_data.domesticAddress());
    m_ui->LabelINT->setText(m_data.internationalAddress());
    m_ui->LabelPLtel->setText(m_data.phoneDomestic);
    m_ui->LabelINTtel->setText(m_data.phoneInternational);
    // The domestic site label shows language 1's own site, or the international site when language
    // 1 has none.
    m_ui->Label3pl->setText(siteName(m_data.siteFor(1)));
    m_ui->Label3int->setText(siteName(m_data.siteInternational));
    m_ui->Label4->setText(m_data.mail);

    // With no language-number source the window counts as international. Only language 1 shows the
    // domestic labels.
    const bool domestic = m_languageNumber && m_languageNumber() == 1;
    for (QLabel *label : {m_ui->LabelPL, m_ui->LabelPLtel, m_ui->Label3pl})
        label->setVisible(domestic);
    for (QLabel *label : {m_ui->LabelINT, m_ui->LabelINTtel, m_ui->Label3int})
        label->setVisible(!domestic);
}

void TFormKontakt::showEvent(QShowEvent *event)
{
    // fill runs before the base show, so the labels hold their texts before the window appears.
    fill();
    if (parentWidget()) {
        QRect mine = frameGeometry();
        mine.moveCenter(parentWidget()->window()->frameGeometry().center());
        move(mine.topLeft());
    }
    QDialog::showEvent(event);
    m_ui->BitBtn1->setFocus();
}

void TFormKontakt::openLink(const QUrl &url) const
{
    // Nothing configured: nothing to open, and no message.
    if (!url.isEmpty() && m_open)
        m_open(url);
}

void TFormKontakt::openSite() const
{
    // A missing language source counts as number 0, which siteFor maps to the international site.
    openLink(m_data.siteFor(m_languageNumber ? m_languageNumber() : 0));
}

bool TFormKontakt::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release acts here. Presses and other buttons go to the base filter.
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    if (watched == m_ui->Label3pl || watched == m_ui->Label3int || watched == m_ui->Image3)
        openSite();
    else if (watched == m_ui->Label4 || watched == m_ui->Image6)
        openLink(m_data.mailLink());
    else if (watched == m_ui->Image4)
        openLink(m_data.facebook);
    else if (watched == m_ui->Image5)
        openLink(m_data.linkedIn);
    else if (watched == m_ui->Image8)
        openLink(m_data.youTube);
    else if (watched == m_ui->Image1)
        openLink(m_data.instagram);
    // Every left-button release on a watched label is consumed, even when its link is empty and
    // nothing opens.
    return true;
}

void TFormKontakt::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The grey card inside a 3-px border, framed by a 2-px line.
    const QRect card = rect().adjusted(3, 3, -3, -3);
    painter.fillRect(card, QColor(0xED, 0xED, 0xED));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x80, 0x40, 0x40));
    painter.drawRect(card.left(), card.top(), card.width(), 2);
    // QRect's bottom() is top + height - 1, so starting at bottom() - 1 puts the 2-px bar on the
    // card's last two rows. right() works the same way for the right bar.
    painter.drawRect(card.left(), card.bottom() - 1, card.width(), 2);
    painter.drawRect(card.left(), card.top(), 2, card.height());
    painter.drawRect(card.right() - 1, card.top(), 2, card.height());
}

QLabel *TFormKontakt::label(const QString &objectName) const
{
    // Searches all descendants by object name and returns null when none matches.
    return findChild<QLabel *>(objectName);
}

QPushButton *TFormKontakt::BitBtn1() const
{
    return m_ui->BitBtn1;
}

} // namespace hvq
