#pragma once

#include "ui/dialogs/ContactData.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
namespace Ui
{
class FormKontakt;
}

namespace hvq
{

// The contact window: the maker's address, telephone, web site, mail and
// social pages, read from contact.ini in the program folder each time it is
// shown. The domestic (Polish) block shows for language number 1, the
// international one for every other. Its texts are not translated.
class TFormKontakt : public QDialog
{
    Q_OBJECT
public:
    using LanguageNumber = std::function<int()>;
    using UrlOpener = std::function<void(const QUrl &)>;

    // programPath: folder of contact.ini. languageNumber: the main window's
    // current language number, read on showing and on each site click.
    TFormKontakt(QString programPath, LanguageNumber languageNumber, QWidget *mainWindow);
    ~TFormKontakt() override;

    // Replaces the desktop's opener (QDesktopServices::openUrl), for tests.
    void setUrlOpener(UrlOpener opener) { m_open = std::move(opener); }

    const ContactData &data() const { return m_data; }
    QLabel *label(const QString &objectName) const;
    QPushButton *BitBtn1() const;

    // Esc gives the Cancel result, as in the program's other windows.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void openLink(const QUrl &url) const;
    void openSite() const;

    std::unique_ptr<Ui::FormKontakt> m_ui;
    QString m_programPath;
    LanguageNumber m_languageNumber;
    UrlOpener m_open;
    ContactData m_data;
};

} // namespace hvq
