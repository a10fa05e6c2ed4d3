#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace hvq
{

// Species names by species code and language, loaded once from the species
// file. Lines are "code#name0#name1#...#" with the names in language-number
// order; the code column keeps the code text as written (leading zeros).
// Cells never written read as empty text; any row and column can be read.
class SpeciesTable
{
public:
    static inline const QString fileName = QStringLiteral("GatunkiHVQ.txt");
    // Columns kept per row, as many as the holding grid has: the code and
    // the names, with room to spare. Fields beyond them are never read, and
    // keeping them would let one damaged line fill the memory.
    static constexpr int kStoredColumns = 30;
    // The species names (columns 1 to 7) are stored with the samples in a
    // column of this many characters; longer ones are cut when loaded.
    static constexpr int kNameLength = 50;
    static constexpr int kLanguageCount = 7;

    // Loads programPath + fileName. Throws Error naming the file or the
    // offending text (cut to an excerpt) and line; the lines before a
    // failing line stay loaded. A file that gives no species at all (no
    // code from 1 up with a name) fails too, once read.
    // afterLine runs after each line (to let window events run).
    void load(const QString &programPath, const std::function<void()> &afterLine = {});
    // The same from bytes already read; `source` names them in errors.
    void loadFromBytes(const QByteArray &bytes, const QString &source,
                       const std::function<void()> &afterLine = {});

    QString cell(int column, int row) const;
    // Name of the species code in the language number.
    QString lookup(int speciesCode, int languageNumber) const
    {
        return cell(languageNumber + 1, speciesCode);
    }

    // Size the holding grid was given: lines + 5 rows, 30 columns.
    int rowCountHint() const { return m_rowCountHint; }

    // What the load changed, said once at start-up: the names cut to
    // kNameLength, by line and language. Empty when nothing was cut.
    QString loadNote() const;

private:
    bool holdsASpecies() const;

    struct CutName {
        int line;
        int column;
    };
    QVector<CutName> m_cutNames;
    QString m_source;

    QHash<int, QStringList> m_rows;
    int m_rowCountHint = 0;
};

// Splits text into lines at CR LF, LF or CR; a final line end adds no line.
QStringList splitLines(const QString &text);
// The first `characters` characters of text (a character outside the basic
// plane counts once and is never split).
QStringView leftCharacters(QStringView text, int characters);

// Decodes by byte-order mark (UTF-8, UTF-16 LE/BE); without one, the
// system's 8-bit encoding.
QString decodeText(const QByteArray &bytes);

} // namespace hvq
