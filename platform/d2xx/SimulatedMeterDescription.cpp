/*
 * Parses the INI-style description text into a SimulatedMeterDescription one line at a time and
 * throws hvq::Error at the first bad line. fromFile reads the file and hands its bytes to
 * fromText, with the file's directory as the base for relative names. fromText runs a fresh
 * Reader, which strips comments, tracks the current section, splits each key = value line and
 * passes it to apply. unescapeMeterText turns the identity reply's escapes into raw bytes. Reader
 * keeps the line counter, so every failure names its line.
 */
#include "platform/d2xx/SimulatedMeterDescription.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hvq::d2xx
{

namespace
{

class Reader
{
public:
    Reader(QString path, QString baseDir) : m_path(std::move(path)), m_baseDir(std::move(baseDir))
    {
    }

    // m_line is the number of the line being parsed, counted from 1, so the message points at the
    // offending line.
    [[noreturn]] void fail(const QString &reason) const
    {
        throw Error(QStringLiteral("Simulated meter description %1, line %2: %3")
                        .arg(m_path)
                        .arg(m_line)
                        .arg(reason));
    }

    SimulatedMeterDescription read(const QByteArray &text)
    {
        SimulatedMeterDescription d;
        QByteArray section;
        const QList<QByteArray> lines = text.split('\n');
        for (const QByteArray &rawLine : lines) {
            // The counter goes up before any skipping, so blank and comment-only lines are counted
            // too.
            ++m_line;
            // Comments are stripped before trimming, so the spaces in front of a comment go as
            // well. Trimming also removes the '\r' that a CRLF file leaves at each line end.
            const QByteArray line = stripComment(rawLine).trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith('[')) {
                if (!line.endsWith(']'))
                    fail(QStringLiteral("a section name must end with ']'"));
                // Section names are case-insensitive: "[ History ]" becomes "history". A section
                // may appear again, and a later key overwrites an earlier one.
                section = line.mid(1, line.size() - 2).trimmed().toLower();
                if (section != "devices" && section != "identity" && section != "history")
                    fail(QStringLiteral("unknown section [%1]").arg(QString::fromLatin1(section)));
                continue;
            }
            // Only the first '=' splits the line, so "reply = a=b" gives the key "reply" and the
            // value "a=b".
            const qsizetype eq = line.indexOf('=');
            if (eq < 0)
                fail(QStringLiteral("expected key = value"));
            const QByteArray key = line.left(eq).trimmed().toLower();
            const QByteArray value = unquote(line.mid(eq + 1).trimmed());
            apply(d, section, key, value);
        }
        return d;
    }

private:
    // Every '"' toggles the quoted state. For example, `reply = "a;b" ; c` keeps "a;b" and cuts at
    // the second ';'. An unbalanced quote protects every later ';' or '#' on that line.
    static QByteArray stripComment(const QByteArray &line)
    {
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (!quoted && (line[i] == ';' || line[i] == '#'))
                return line.left(i);
        }
        return line;
    }

    static QByteArray unquote(const QByteArray &value)
    {
        // Quotes are removed only when both ends have one, so a lone '"' stays as it is. There is
        // no escape for a quote inside the value.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            return value.mid(1, value.size() - 2);
        return value;
    }

    QList<QByteArray> serialList(const QByteArray &value) const
    {
        QList<QByteArray> serials;
        // An empty value means no devices. A trailing comma, as in "A,", leaves an empty part and
        // fails.
        if (value.isEmpty())
            return serials;
        for (const QByteArray &part : value.split(',')) {
            const QByteArray serial = part.trimmed();
            if (serial.isEmpty())
                fail(QStringLiteral("empty serial number in the list"));
            if (serial.size() > 15)
                fail(QStringLiteral("serial number %1 is longer than 15 characters")
                         .arg(QString::fromLatin1(serial)));
            serials.append(serial);
        }
        return serials;
    }

    double number(const QByteArray &value, bool positive) const
    {
        bool ok = false;
        const double n = value.toDouble(&ok);
        // Zero passes only when positive is false: "0" works for first_byte_ms but not for
        // bytes_per_second. "-1" and "1e13" always fail.
        if (!ok || n < 0 || (positive && n == 0) || n > 1e12)
            fail(QStringLiteral("%1 is not a %2 number")
                     .arg(QString::fromLatin1(value),
                          positive ? QStringLiteral("positive") : QStringLiteral("non-negative")));
        return n;
    }

    bool boolean(const QByteArray &value) const
    {
        const QByteArray v = value.toLower();
        if (v == "true" || v == "yes" || v == "1")
            return true;
        if (v == "false" || v == "no" || v == "0")
            return false;
        // fail never returns, so no value follows.
        fail(QStringLiteral("%1 is not true or false").arg(QString::fromLatin1(value)));
    }

    void apply(SimulatedMeterDescription &d, const QByteArray &section, const QByteArray &key,
               const QByteArray &value) const
    {
        if (section == "devices" && key == "serials") {
            d.serials = serialList(value);
        } else if (section == "devices" && key == "second_listing") {
            // Any second_listing line, even "second_listing =", fills the optional, here with an
            // empty list. An absent key leaves it empty.
            d.secondListing = serialList(value);
        } else if (section == "identity" && key == "reply") {
            const auto reply = unescapeMeterText(value);
            if (!reply)
                fail(QStringLiteral("malformed escape in the reply"));
            d.identityReply = *reply;
        } else if (section == "history" && key == "file") {
            // An empty file value leaves historyReply as it was.
            if (value.isEmpty())
                return;
            // Relative names resolve against the description's directory; QDir::filePath returns
            // an absolute name unchanged. The file's bytes are used raw, without unescaping.
            const QString name = QDir(m_baseDir).filePath(QString::fromLocal8Bit(value));
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                fail(QStringLiteral("cannot read the history file %1").arg(name));
            d.historyReply = file.readAll();
        } else if (section == "history" && key == "bytes_per_second") {
            d.bytesPerSecond = number(value, true);
        } else if (section == "history" && key == "first_byte_ms") {
            d.firstByteMs = number(value, false);
        } else if (section == "history" && key == "burst_bytes") {
            // The value is truncated toward zero: "2.7" gives 2.
            d.burstBytes = static_cast<int>(number(value, false));
        } else if (section == "history" && key == "pause_ms") {
            d.pauseMs = number(value, false);
        } else if (section == "history" && key == "open_fails") {
            d.openFails = boolean(value);
        } else if (section.isEmpty()) {
            fail(QStringLiteral("key %1 outside a section").arg(QString::fromLatin1(key)));
        } else {
            fail(QStringLiteral("unknown key %1 in [%2]")
                     .arg(QString::fromLatin1(key), QString::fromLatin1(section)));
        }
    }

    QString m_path;
    QString m_baseDir;
    int m_line = 0;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QByteArray> unescapeMeterText(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.append(text[i]);
            continue;
        }
        // Skips the backslash. A backslash at the very end of the text fails.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'r':
            out.append('\r');
            break;
        case 'n':
            out.append('\n');
            break;
        case '\\':
            out.append('\\');
            break;
        case 'x': {
            // "\x" needs exactly two hex digits: "\x4" fails, and "\x41B" gives 'A' followed by a
            // literal 'B'.
            const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            // For example, "\x7f" gives 7 * 16 + 15 = 127.
            out.append(static_cast<char>(high * 16 + low));
            // Moves past the two digits; the loop's ++i then steps past the second one.
            i += 2;
            break;
        }
        default:
            // Any other escaped character, such as "\t", makes the whole text malformed.
            return std::nullopt;
        }
    }
    return out;
}

SimulatedMeterDescription SimulatedMeterDescription::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Simulated meter description %1, line 0: cannot open the file")
                        .arg(path));
    return fromText(file.readAll(), path, QFileInfo(path).absolutePath());
}

SimulatedMeterDescription SimulatedMeterDescription::fromText(const QByteArray &text,
                                                              const QString &path,
                                                              const QString &baseDir)
{
    return Reader(path, baseDir).read(text);
}

} // namespace hvq::d2xx
