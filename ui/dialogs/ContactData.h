#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

namespace hvq
{

// The maker's contact data, read from "contact.ini" in the program folder.
// Only http, https and mailto links are kept: the file is outside the
// program and a link is handed to the desktop to open.
struct ContactData {
    static inline const QString kFileName = QStringLiteral("contact.ini");

    QString company;
    QString address; // street and town, one line
    QString country;
    QString phoneDomestic;
    QString phoneInternational;
    QString mail;
    QUrl siteInternational;
    QHash<QString, QUrl> siteByIso; // "pl", "de", "fr", "es", "ru"
    QUrl facebook;
    QUrl linkedIn;
    QUrl youTube;
    QUrl instagram;

    // A missing or unreadable file gives empty data.
    static ContactData load(const QString &path);

    QString domesticAddress() const;      // company, address
    QString internationalAddress() const; // company, address, country
    // The site for a language number: 1..5 their own site (when configured),
    // every other number the international one.
    QUrl siteFor(int languageNumber) const;
    QUrl mailLink() const;
};

// The text to show for a site: its host name.
QString siteName(const QUrl &url);

} // namespace hvq
