#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace hvq
{

// One translation read from a .lng file: the language's identity and its
// texts, grouped by section (a window name, or "Lexicon").
//
// The format, UTF-8 text:
//   LANGUAGE_FILE                first line, the signature
//   Name=Polski                  header: language name,
//   ISO=pl                       two-letter ISO code (lower case),
//   Flag=:/images/flags/pl.svg   flag picture: a resource path or a file
//                                relative to the .lng file's folder
//   [MainUniHVQForm]             a window name
//   ButtonConnect.text=START     component objectName, a point, a property
//   [Lexicon]
//   7=odczytanych rekordów.      lexicon item by index
// Lines starting with ';' or '#' and blank lines are ignored. In values,
// "\n" is a line break and "\\" a backslash.
struct LanguageFile {
    QString name;
    QString iso;
    QString flag; // resolved: a resource path or an absolute file path
    QHash<QString, QHash<QString, QString>> sections;

    // The text of key in section, if the file has one.
    std::optional<QString> text(const QString &section, const QString &key) const;
};

// What parsing gives: the file, or the reason it was refused.
struct LanguageFileResult {
    std::optional<LanguageFile> file;
    QString error;
};

inline constexpr int kLexiconSize = 14;
inline constexpr qint64 kMaxLanguageFileSize = 4 * 1024 * 1024;

// Parses the bytes of a .lng file; folder resolves a relative flag path.
LanguageFileResult parseLanguageFile(const QByteArray &bytes, const QString &folder);

// Reads and parses the file at path; an unreadable or oversized file is refused.
LanguageFileResult readLanguageFile(const QString &path);

} // namespace hvq
