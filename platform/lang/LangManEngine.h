#pragma once

#include "platform/lang/LanguageFile.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace hvq
{

// Identity of one language of the list.
struct LanguageInfo {
    QString name;
    QString iso;
    QString flag;     // resource path or absolute file path of the flag picture
    QString fileName; // empty for the design language
};

// The language engine: lists the languages found in the program folder,
// holds the current one and tells its clients when it changes.
//
// Position 0 is always English, the design language, whose texts are the
// windows' own. Positions 1 to 6 belong to pl, de, fr, es, ru and it, whether
// or not their .lng files are there: a missing (or skipped) one leaves its
// position empty, with no name and no ISO code, so that a stored position
// keeps its language. Other languages follow from position 7 by file name;
// empty positions at the end of the list are dropped. A file that cannot be
// parsed, or repeats a language already listed, is skipped with a warning.
class LangManEngine : public QObject
{
    Q_OBJECT
public:
    static inline const QString kDesignIso = QStringLiteral("en");
    static inline const QString kDesignName = QStringLiteral("English");
    static inline const QString kDesignFlag = QStringLiteral(":/images/flags/en.svg");
    static inline const QString kFileExtension = QStringLiteral("lng");

    explicit LangManEngine(QObject *parent = nullptr);

    // Replaces the list with English and the .lng files of folder. The
    // current language is kept when it is still listed, else English.
    void loadFolder(const QString &folder);

    int count() const { return static_cast<int>(m_languages.size()); }
    // Empty results for a position outside the list or an empty one.
    LanguageInfo language(int position) const;
    QString isoCode(int position) const { return language(position).iso; }
    // A language is at position (not outside the list, not empty).
    bool isAvailable(int position) const { return !isoCode(position).isEmpty(); }

    int currentIndex() const { return m_current; }
    QString currentIso() const { return isoCode(m_current); }
    QString currentName() const { return language(m_current).name; }

    // Switches to the language with this ISO code or, failing that, this
    // name. An unknown one changes nothing and gives false. Switching to the
    // current language gives true without notifying.
    bool switchLanguage(const QString &isoOrName);

    // The current language's text for key in section (a window name), or
    // nothing: then the design text stands.
    std::optional<QString> text(const QString &section, const QString &key) const;

    // Lexicon item index in the current language, designText when the
    // language has none.
    QString lexiconItem(int index, const QString &designText) const;

Q_SIGNALS:
    // The current language changed: clients re-apply their texts.
    void languageChanged();
    // The list was read again.
    void languagesListed();

private:
    struct Language {
        LanguageInfo info;
        std::optional<LanguageFile> file; // none for the design language
    };
    int find(const QString &isoOrName) const;

    std::vector<Language> m_languages;
    int m_current = 0;
};

} // namespace hvq
