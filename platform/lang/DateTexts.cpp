/*
 * Writes dates and times with the pattern taken from the regional locale and the month and day
 * names taken from the names locale. timeFormatWithoutZone edits a pattern so that its time-zone
 * fields drop out.
 */
#include "DateTexts.h"

namespace hvq
{

QString timeFormatWithoutZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Each unquoted 't' is dropped together with the spaces before it, so "HH:mm:ss t" becomes
        // "HH:mm:ss". Apostrophes are copied but switch quoting on and off, so a 't' inside '...'
        // stays. The final trim removes spaces that stood after a zone field.
        if (!quoted && c == QLatin1Char('t')) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QLocale languageLocale(const QString &isoCode)
{
    return isoCode.isEmpty() ? QLocale() : QLocale(isoCode);
}

DateTexts::DateTexts(QLocale names, QLocale regional)
    : m_names(std::move(names)), m_regional(std::move(regional))
{
}

QString DateTexts::date(const QDate &date, QLocale::FormatType type) const
{
    return m_names.toString(date, m_regional.dateFormat(type));
}

QString DateTexts::time(const QTime &time, QLocale::FormatType type) const
{
    return m_names.toString(time, m_regional.timeFormat(type));
}

QString DateTexts::timeWithoutZone(const QTime &time) const
{
    return m_names.toString(time,
                            timeFormatWithoutZone(m_regional.timeFormat(QLocale::LongFormat)));
}

} // namespace hvq
