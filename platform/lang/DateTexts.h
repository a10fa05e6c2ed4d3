#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace hvq
{

// The long time format without its time-zone fields ("t", "tt", ...) and
// the spaces they leave; quoted text is kept as it stands.
QString timeFormatWithoutZone(const QString &format);

// The QLocale of a language by its two-letter ISO code; the system's
// locale when the code is empty.
QLocale languageLocale(const QString &isoCode);

// Dates and times in the user's regional patterns (order, separators,
// digits) with the month and day names of the chosen language: a German
// choice on an English system writes "13 Dez. 2026" where the system
// pattern is "d MMM yyyy".
class DateTexts
{
public:
    explicit DateTexts(QLocale names = QLocale(), QLocale regional = QLocale());

    const QLocale &names() const { return m_names; }
    QString datePattern(QLocale::FormatType type) const { return m_regional.dateFormat(type); }

    QString date(const QDate &date, QLocale::FormatType type) const;
    QString time(const QTime &time, QLocale::FormatType type) const;
    // The long time without a time-zone name: meter times are wall-clock.
    QString timeWithoutZone(const QTime &time) const;

private:
    QLocale m_names;
    QLocale m_regional;
};

} // namespace hvq
