/*
 * Reads the contact INI file into plain text fields and checked links, and builds the texts and
 * links the contact window shows. Every text value passes through text(), which rejoins values
 * that QSettings split at commas. Every link passes through link(), which keeps only http or https
 * URLs with a host and mailto URLs with a path. siteFor picks a language's own site from siteByIso
 * and falls back to the international one.
 */
#include "ui/dialogs/ContactData.h"

#include <QFileInfo>
#include <QSettings>
#include <array>

namespace hvq
{

namespace
{

// QSettings splits unquoted values at commas; an address keeps them.
QString text(const QSettings &ini, const QString &key)
{
    const QVariant value = ini.value(key);
    // A value such as "Main St 1, Town" comes back as two items, which are joined again with a
    // comma and a space.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).trimmed();
    return value.toString().trimmed();
}

QUrl link(const QSettings &ini, const QString &key)
{
    // StrictMode leaves a malformed URL invalid rather than repairing it. An empty key gives no
    // scheme, so it is rejected below.
    const QUrl url(text(ini, key), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                     !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    // Anything else, such as a file or javascript link, becomes an empty URL, which callers treat
    // as not configured.
    return url.isValid() && (web || mail) ? url : QUrl();
}

} // namespace

ContactData ContactData::load(const QString &path)
{
    ContactData data;
    // A missing or unreadable file returns default data: empty strings and empty links.
    if (!QFileInfo(path).isReadable())
        return data;
    const QSettings ini(path, QSettings::IniFormat);
    data.company = text(ini, QStringLiteral("Company/Name"));
    data.address = text(ini, QStringLiteral("Company/Address"));
    data.country = text(ini, QStringLiteral("Company/Country"));
    data.phoneDomestic = text(ini, QStringLiteral("Company/PhoneDomestic"));
    data.phoneInternational = text(ini, QStringLiteral("Company/PhoneInternational"));
    data.mail = text(ini, QStringLiteral("Company/Mail"));
    data.siteInternational = link(ini, QStringLiteral("Sites/International"));
    // Only these five language keys are read. An unset or rejected one leaves no entry, so siteFor
    // falls back to the international site.
    for (const char *iso : {"pl", "de", "fr", "es", "ru"}) {
        const QUrl url = link(ini, QStringLiteral("Sites/") + QLatin1String(iso));
        if (!url.isEmpty())
            data.siteByIso.insert(QLatin1String(iso), url);
    }
    data.facebook = link(ini, QStringLiteral("Social/Facebook"));
    data.linkedIn = link(ini, QStringLiteral("Social/LinkedIn"));
    data.youTube = link(ini, QStringLiteral("Social/YouTube"));
    data.instagram = link(ini, QStringLiteral("Social/Instagram"));
    return data;
}

QString ContactData::domesticAddress() const
{
    // The parts are joined with newlines even when one is empty, so empty data gives a single
    // newline.
    return company + QLatin1Char('\n') + address;
}

QString ContactData::internationalAddress() const
{
    return domesticAddress() + QLatin1Char('\n') + country;
}

QUrl ContactData::siteFor(int languageNumber) const
{
    // Index 0 is a placeholder so that language numbers 1 to 5 index directly. For example, 3
    // gives "fr", while 0, 6 or -1 skip the lookup.
    static constexpr std::array<const char *, 6> isoByNumber{"", "pl", "de", "fr", "es", "ru"};
    if (languageNumber >= 1 && languageNumber < static_cast<int>(isoByNumber.size())) {
        const QUrl own = siteByIso.value(QLatin1String(isoByNumber[languageNumber]));
        if (!own.isEmpty())
            return own;
    }
    return siteInternational;
}

QUrl ContactData::mailLink() const
{
    // Addresses without '@' or with '?' are rejected, so the configured text cannot add query
    // fields to the mailto link.
    if (mail.isEmpty() || mail.contains(QLatin1Char('?')) || !mail.contains(QLatin1Char('@')))
        return {};
    return QUrl(QStringLiteral("mailto:") + mail, QUrl::StrictMode);
}

QString siteName(const QUrl &url)
{
    // Returns empty for an empty URL or a mailto URL, since neither has a host.
    return url.host();
}

} // namespace hvq
