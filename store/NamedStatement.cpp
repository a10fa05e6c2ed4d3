/*
 * Scans the statement once and copies quoted text unchanged. Outside quotes, each :name becomes
 * '?', and its upper-cased name is recorded once per occurrence.
 */
#include "NamedStatement.h"

namespace hvq
{

namespace
{
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

NamedStatement::NamedStatement(const QString &text) : m_text(text)
{
    m_positional.reserve(text.size());
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes everything is copied, so a ':x' within a string literal stays text.
        if (!quote.isNull()) {
            m_positional += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            m_positional += c;
            continue;
        }
        // A colon before a digit or a non-name character is kept, so ":1" is not a parameter.
        if (c == QLatin1Char(':') && i + 1 < text.size() && isNameChar(text[i + 1]) &&
            !text[i + 1].isDigit()) {
            qsizetype end = i + 1;
            while (end < text.size() && isNameChar(text[end]))
                ++end;
            m_placeholders << text.mid(i + 1, end - i - 1).toUpper();
            m_positional += QLatin1Char('?');
            i = end - 1;
            continue;
        }
        m_positional += c;
    }
}

QStringList NamedStatement::parameterNames() const
{
    QStringList names;
    // Duplicates go: ":IDdev ... :iddev" gives one name, IDDEV.
    for (const QString &n : m_placeholders)
        if (!names.contains(n))
            names << n;
    return names;
}

} // namespace hvq
