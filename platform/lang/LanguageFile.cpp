/*
 * Parses the .lng text format into a LanguageFile, refusing the whole file at its first fault.
 * readLanguageFile limits the size and hands the bytes and the file's folder to parseLanguageFile.
 * That function checks the encoding and the signature, then reads the lines in order: header keys
 * until the first section header, then section entries, each checked by the rules of its section.
 * The required header values are checked last, and the flag path is resolved against the folder.
 */
#include "platform/lang/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace hvq
{

namespace
{

const QString kSignature = QStringLiteral("LANGUAGE_FILE");
const QString kLexiconSection = QStringLiteral("Lexicon");

LanguageFileResult refused(const QString &reason)
{
    return {std::nullopt, reason};
}

QString atLine(qsizetype index, const QString &reason)
{
    return QStringLiteral("line %1: %2").arg(index + 1).arg(reason);
}

// "\n" -> line break, "\\" -> backslash; any other escape is an error.
std::optional<QString> unescape(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        // A value ending in a single backslash is refused, because nothing follows it to escape.
        if (++i == raw.size())
            return std::nullopt;
        const QChar e = raw.at(i);
        if (e == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (e == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        else
            return std::nullopt;
    }
    return out;
}

bool isIsoCode(const QString &s)
{
    return s.size() == 2 && s.at(0) >= QLatin1Char('a') && s.at(0) <= QLatin1Char('z') &&
           s.at(1) >= QLatin1Char('a') && s.at(1) <= QLatin1Char('z');
}

bool isLexiconIndex(const QString &key)
{
    bool ok = false;
    const int index = key.toInt(&ok);
    // The round-trip check refuses other spellings of the same number, such as "07", so each
    // lexicon item has a single key and the duplicate check below catches repeats.
    return ok && index >= 0 && index < kLexiconSize && key == QString::number(index);
}

QString resolveFlag(const QString &flag, const QString &folder)
{
    // A leading ':' marks a Qt resource path. Example: Flag=flags/pl.png in a file whose folder is
    // /data/lang gives /data/lang/flags/pl.png.
    if (flag.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(flag))
        return flag;
    return QDir(folder).absoluteFilePath(flag);
}

} // namespace

std::optional<QString> LanguageFile::text(const QString &section, const QString &key) const
{
    const auto s = sections.constFind(section);
    if (s == sections.constEnd())
        return std::nullopt;
    const auto t = s->constFind(key);
    if (t == s->constEnd())
        return std::nullopt;
    return *t;
}

LanguageFileResult parseLanguageFile(const QByteArray &bytes, const QString &folder)
{
    // Any zero byte refuses the file; UTF-16 text of plain letters contains zero bytes, so such a
    // file stops here.
    if (bytes.contains('\0'))
        return refused(QStringLiteral("not a text file"));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // The whole buffer is decoded at once, so one invalid sequence anywhere refuses the file.
    if (decoder.hasError())
        return refused(QStringLiteral("not valid UTF-8"));

    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Removing the carriage return accepts files with Windows line ends.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A byte order mark is decoded into U+FEFF; the signature follows it.
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    // trimmed() allows spaces around the signature but does not remove U+FEFF, hence the removal
    // before.
    if (lines.isEmpty() || lines.first().trimmed() != kSignature)
        return refused(QStringLiteral("no LANGUAGE_FILE signature on the first line"));

    LanguageFile file;
    bool haveName = false;
    bool haveIso = false;
    bool haveFlag = false;
    QString section; // empty while in the header
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            // "[]" fails the length check; "[ ]" passes it and is then refused as an empty name.
            if (!trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3)
                return refused(atLine(i, QStringLiteral("bad section header")));
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (section.isEmpty())
                return refused(atLine(i, QStringLiteral("empty section name")));
            // A repeated section header reopens the same section; its keys still must not repeat
            // across the two blocks.
            file.sections[section]; // an empty section is still a section
            continue;
        }
        const QString &line = lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return refused(atLine(i, QStringLiteral("expected key=value")));
        const QString key = line.left(eq).trimmed();
        // Only the first '=' splits, so values may contain '='. Section values are not trimmed:
        // "A.text = Go" gives " Go".
        const std::optional<QString> value = unescape(line.mid(eq + 1));
        if (!value)
            return refused(atLine(i, QStringLiteral("bad escape in value")));

        // The header ends at the first section header; a Name line after it is read as a section
        // key and needs a point.
        if (section.isEmpty()) {
            bool *seen = nullptr;
            QString *field = nullptr;
            if (key == QLatin1String("Name")) {
                seen = &haveName;
                field = &file.name;
            } else if (key == QLatin1String("ISO")) {
                seen = &haveIso;
                field = &file.iso;
            } else if (key == QLatin1String("Flag")) {
                seen = &haveFlag;
                field = &file.flag;
            } else {
                return refused(atLine(i, QStringLiteral("unknown header key \"%1\"").arg(key)));
            }
            if (*seen)
                return refused(atLine(i, QStringLiteral("repeated header key \"%1\"").arg(key)));
            *seen = true;
            *field = value->trimmed();
            continue;
        }

        if (section == kLexiconSection) {
            if (!isLexiconIndex(key))
                return refused(atLine(
                    i, QStringLiteral("lexicon index must be 0 to %1").arg(kLexiconSize - 1)));
        } else {
            const qsizetype dot = key.indexOf(QLatin1Char('.'));
            // ".text" and "Button." are refused; "Grid.Columns[1].Title" passes, since only the
            // first point is checked.
            if (dot <= 0 || dot == key.size() - 1)
                return refused(atLine(i, QStringLiteral("expected component.property=text")));
        }
        QHash<QString, QString> &entries = file.sections[section];
        if (entries.contains(key))
            return refused(atLine(i, QStringLiteral("repeated key \"%1\"").arg(key)));
        entries.insert(key, *value);
    }

    // A header key that never appeared leaves its field empty and is refused here.
    if (file.name.isEmpty())
        return refused(QStringLiteral("no language name"));
    if (!isIsoCode(file.iso))
        return refused(QStringLiteral("ISO code must be two lower-case letters"));
    if (file.flag.isEmpty())
        return refused(QStringLiteral("no flag picture"));
    file.flag = resolveFlag(file.flag, folder);
    return {std::move(file), {}};
}

LanguageFileResult readLanguageFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("cannot be read: %1").arg(f.errorString()));
    // The size is checked before reading and again after, and at most one byte past the limit is
    // read (4 * 1024 * 1024 = 4194304 bytes), so a size reported wrongly cannot make the read
    // unbounded.
    if (f.size() > kMaxLanguageFileSize)
        return refused(QStringLiteral("larger than %1 bytes").arg(kMaxLanguageFileSize));
    const QByteArray bytes = f.read(kMaxLanguageFileSize + 1);
    if (bytes.size() > kMaxLanguageFileSize)
        return refused(QStringLiteral("larger than %1 bytes").arg(kMaxLanguageFileSize));
    return parseLanguageFile(bytes, QFileInfo(path).absolutePath());
}

} // namespace hvq
