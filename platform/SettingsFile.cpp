#include "SettingsFile.h"

#include "platform/Error.h"
#include "platform/Excerpt.h"
#include "platform/lang/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <optional>

namespace hvq
{

namespace
{

Error unreadable(const QString &fileName, const QString &section, const QString &key,
                 const QString &why)
{
    return Error(messageText(msg::kSettingsValueUnreadable).arg(fileName, key, section, why));
}

// The text after "key=" in the section as the file holds it, up to a
// comment; nothing when the key is not there.
std::optional<QString> rawValue(const QString &fileName, const QString &section, const QString &key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    bool inSection = false;
    std::optional<QString> value;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inSection || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        QString text = line.mid(equals + 1);
        if (const qsizetype comment = text.indexOf(QLatin1Char(';')); comment >= 0)
            text.truncate(comment);
        value = text.trimmed(); // the last one counts, as for the settings layer
    }
    return value;
}

// A raw value that is one text: no quotes or escapes of the settings layer.
std::optional<QString> wholeText(const std::optional<QString> &raw)
{
    if (!raw || raw->contains(QLatin1Char('"')) || raw->contains(QLatin1Char('\\')))
        return std::nullopt;
    return raw;
}

} // namespace

QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KorviHVD.cfp");
}

QString readSettingsText(const QString &fileName, const QString &section, const QString &key)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return {};
    const QSettings settings(fileName, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw Error(messageText(msg::kSettingsUnreadable)
                        .arg(fileName, settings.status() == QSettings::AccessError
                                           ? messageText(msg::kSettingsAccessRefused)
                                           : messageText(msg::kSettingsNotIni)));
    const QVariant value = settings.value(section + QLatin1Char('/') + key);
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    const std::optional<QString> raw = rawValue(fileName, section, key);
    if (value.typeId() != QMetaType::QStringList)
        throw unreadable(fileName, section, key,
                         messageText(msg::kSettingsNotText).arg(excerpt(raw.value_or(QString()))));
    // Commas without quotes: the text as written, whole.
    if (const std::optional<QString> whole = wholeText(raw))
        return *whole;
    throw unreadable(fileName, section, key,
                     messageText(msg::kSettingsMixed).arg(excerpt(raw.value_or(QString()))));
}

void keepSettingsTextsWhole(QSettings &settings, const QString &section)
{
    settings.beginGroup(section);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    for (const QString &key : keys) {
        const QString path = section + QLatin1Char('/') + key;
        if (settings.value(path).typeId() != QMetaType::QStringList)
            continue;
        // From the file itself: another settings object on the same file
        // would share this one's state.
        if (const std::optional<QString> whole =
                wholeText(rawValue(settings.fileName(), section, key)))
            settings.setValue(path, *whole);
    }
}

} // namespace hvq
