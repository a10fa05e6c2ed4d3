/*
 * Loads the species file into a hash of rows keyed by species code. The bytes are decoded by
 * byte-order mark and split into lines, and each line is cut at '#' into the code and up to
 * kStoredColumns cells. Name columns longer than kNameLength are cut, and each cut is recorded so
 * that loadNote can report it. lookup reads through cell, which answers empty text for any missing
 * row or column.
 */
#include "SpeciesTable.h"
#include "platform/lang/Messages.h"

#include "platform/Error.h"
#include "platform/Excerpt.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace hvq
{

QString decodeText(const QByteArray &bytes)
{
    // The mark's bytes (three for UTF-8, two for UTF-16) are dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8)(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    return QStringDecoder(QStringDecoder::System)(bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // CR LF counts as one line end by stepping over the LF; for example "a\r\nb\n" gives "a" and
    // "b", and "a\n\nb" gives "a", "" and "b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last line end still forms a line; a trailing line end adds none.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringView leftCharacters(QStringView text, int characters)
{
    qsizetype end = 0;
    // Counts characters, not code units: a surrogate pair advances end by 2, so 50 characters that
    // include one such pair end at 51.
    for (int counted = 0; counted < characters && end < text.size(); ++counted)
        end +=
            (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate())
                ? 2
                : 1;
    return text.left(end);
}

void SpeciesTable::load(const QString &programPath, const std::function<void()> &afterLine)
{
    const QString path = programPath + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(messageText(msg::kFileNotOpened).arg(path, file.errorString()));
    loadFromBytes(file.readAll(), path, afterLine);
}

void SpeciesTable::loadFromBytes(const QByteArray &bytes, const QString &source,
                                 const std::function<void()> &afterLine)
{
    const QStringList lines = splitLines(decodeText(bytes));
    m_rowCountHint = static_cast<int>(lines.size()) + 5;
    m_source = source;
    m_cutNames.clear();
    const QChar hash(QLatin1Char('#'));
    int lineNumber = 0;
    for (const QString &line : lines) {
        ++lineNumber;
        // Fields are found by moving an offset along the line, never by
        // cutting the line, so that a long line costs its length once.
        const qsizetype first = line.indexOf(hash);
        // The code is the text before the first '#', or the whole line when it has none.
        const QStringView code = QStringView(line).left(first < 0 ? line.size() : first);
        bool ok = false;
        // A blank code leaves ok false, so a blank line fails just as text that is not a number
        // does.
        const int row = code.trimmed().isEmpty() ? 0 : code.toInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value (%2, line %3)")
                            .arg(excerpt(code), source)
                            .arg(lineNumber));
        // Row 0 is accepted here, but holdsASpecies does not count it.
        if (row < 0)
            throw Error(QStringLiteral("List index out of bounds (%1) (%2, line %3)")
                            .arg(row)
                            .arg(source)
                            .arg(lineNumber));
        // The row is created on first use; a repeated code writes over that row's cells.
        QStringList &cells = m_rows[row];
        auto put = [&](int column, QStringView text) {
            if (column >= kStoredColumns)
                return;
            if (cells.size() <= column)
                cells.resize(column + 1);
            // Only the name columns, 1 to kLanguageCount, are cut to kNameLength; other columns
            // are kept whole.
            if (column >= 1 && column <= kLanguageCount) {
                const QStringView fitting = leftCharacters(text, kNameLength);
                if (fitting.size() < text.size()) {
                    m_cutNames.push_back({lineNumber, column});
                    text = fitting;
                }
            }
            cells[column] = text.toString();
        };
        put(0, code);
        // Each field runs up to its closing '#'. For "12#Oak#Dab#", column 1 gets "Oak", column 2
        // gets "Dab" and column 3 is written empty. Text after the last '#' is never stored, so
        // "12#Oak" leaves column 1 empty.
        if (first >= 0) {
            qsizetype from = first + 1;
            for (int column = 1;; ++column) {
                const qsizetype next = line.indexOf(hash, from);
                put(column, next < 0 ? QStringView() : QStringView(line).sliced(from, next - from));
                if (next < 0 || column >= kStoredColumns)
                    break;
                from = next + 1;
            }
        }
        if (afterLine)
            afterLine();
    }
    // Checked once every line has been read, over all the rows loaded.
    if (!holdsASpecies())
        throw Error(messageText(msg::kSpeciesNone).arg(source));
}

QString SpeciesTable::loadNote() const
{
    if (m_cutNames.isEmpty())
        return {};
    // Indexed by column - 1, so column 1 is the first language.
    static const char *const languages[kLanguageCount] = {"English", "Polish",  "German", "French",
                                                          "Spanish", "Russian", "Italian"};
    // At most five cuts are named; the rest are only counted.
    constexpr qsizetype kNamed = 5;
    QStringList where;
    for (qsizetype i = 0; i < std::min(m_cutNames.size(), kNamed); ++i)
        where << messageText(msg::kSpeciesNamesCutAt)
                     .arg(m_cutNames[i].line)
                     .arg(QLatin1String(languages[m_cutNames[i].column - 1]));
    if (m_cutNames.size() > kNamed)
        where << messageText(msg::kSpeciesNamesMore).arg(m_cutNames.size() - kNamed);
    return messageText(msg::kSpeciesNamesCut)
        .arg(m_source)
        .arg(m_cutNames.size())
        .arg(kNameLength)
        .arg(where.join(QStringLiteral(", ")));
}

bool SpeciesTable::holdsASpecies() const
{
    // True at the first row whose code is 1 or more and that has a non-empty cell past the code.
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
        if (it.key() < 1)
            continue;
        for (qsizetype column = 1; column < it->size(); ++column) {
            if (!it->at(column).isEmpty())
                return true;
        }
    }
    return false;
}

QString SpeciesTable::cell(int column, int row) const
{
    const auto it = m_rows.constFind(row);
    if (it == m_rows.constEnd() || column < 0 || column >= it->size())
        return {};
    return it->at(column);
}

} // namespace hvq
