/*
 * Reads and writes the main window's section of an ini settings file through QSettings. Each
 * reader returns nullopt for a missing, unparsable or out-of-range value, so read() yields only
 * values that passed their checks and the caller keeps its own values for the rest. write() stores
 * the values that are set, together with fixed entries for flags, pixels per inch, min/max
 * position and form version. It then keeps the Database group's texts whole, syncs, and reports
 * QSettings' status.
 */
#include "FormStorage.h"

#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace hvq
{

namespace
{

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

std::optional<int> readInt(const QSettings &s, const QString &key, int low, int high)
{
    bool ok = false;
    // The text is trimmed first, so " 3 " reads as 3; non-numeric text fails and gives nothing.
    const int value = s.value(key).toString().trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<QDate> readDate(const QSettings &s, const QString &key)
{
    const QDate date = QDate::fromString(s.value(key).toString().trimmed(), kDateFormat);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// "left,top,right,bottom"
std::optional<QRect> readRect(const QSettings &s, const QString &key)
{
    QStringList parts = s.value(key).toStringList();
    // QSettings returns an unquoted "10,20,410,320" already split into a list; a single string is
    // split here.
    if (parts.size() == 1)
        parts = parts.front().split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || v[i] < -100000 || v[i] > 100000)
            return std::nullopt;
    }
    // The stored right and bottom are exclusive, while QRect's corners are inclusive:
    // "10,20,410,320" gives x 10, y 20, width 400, height 300. write() adds the 1 back, so the
    // value round-trips.
    const QRect rect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
    // A rectangle under 200 by 150 is treated as damaged: width 199 reads as absent.
    if (rect.width() < 200 || rect.height() < 150)
        return std::nullopt;
    return rect;
}

} // namespace

QString FormStorage::defaultFile()
{
    return settingsFilePath();
}

FormStorage::Values FormStorage::read() const
{
    Values values;
    // No file, or one QSettings cannot read, gives all values absent.
    if (!QFileInfo::exists(m_file))
        return values;
    QSettings s(m_file, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return values;
    s.beginGroup(section);
    values.showCmd = readInt(s, QStringLiteral("ShowCmd"), 0, 11);
    values.normPos = readRect(s, QStringLiteral("NormPos"));
    values.dataOd = readDate(s, QStringLiteral("dtpDataOd_Date"));
    values.dataDo = readDate(s, QStringLiteral("dtpDataDo_Date"));
    values.panel8Width = readInt(s, QStringLiteral("Panel8_Width"), 1, 100000);
    // A present but empty Meter reads as an empty string, not as absent.
    if (s.contains(QStringLiteral("Meter")))
        values.meter = s.value(QStringLiteral("Meter")).toString().trimmed();
    return values;
}

bool FormStorage::write(const Values &values) const
{
    // Creates the folder for a first save into a configuration folder that does not exist yet.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings s(m_file, QSettings::IniFormat);
    s.beginGroup(section);
    // An absent showCmd is written as 1.
    s.setValue(QStringLiteral("ShowCmd"), QString::number(values.showCmd.value_or(1)));
    s.setValue(QStringLiteral("Flags"), QStringLiteral("0"));
    s.setValue(QStringLiteral("PixelsPerInch"), QStringLiteral("96"));
    s.setValue(QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
    if (values.normPos) {
        const QRect r = *values.normPos;
        s.setValue(QStringLiteral("NormPos"), QStringLiteral("%1,%2,%3,%4")
                                                  .arg(r.left())
                                                  .arg(r.top())
                                                  .arg(r.right() + 1)
                                                  .arg(r.bottom() + 1));
    }
    s.setValue(QStringLiteral("FormVersion"), QStringLiteral("0"));
    if (values.dataOd)
        s.setValue(QStringLiteral("dtpDataOd_Date"), values.dataOd->toString(kDateFormat));
    if (values.dataDo)
        s.setValue(QStringLiteral("dtpDataDo_Date"), values.dataDo->toString(kDateFormat));
    if (values.panel8Width)
        s.setValue(QStringLiteral("Panel8_Width"), QString::number(*values.panel8Width));
    if (values.meter)
        s.setValue(QStringLiteral("Meter"), *values.meter);
    s.endGroup();
    // The file is written whole: the database's texts keep their commas.
    keepSettingsTextsWhole(s, QStringLiteral("Database"));
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace hvq
