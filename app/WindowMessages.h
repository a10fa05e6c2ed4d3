#pragma once

#include "store/HistoryImport.h"

#include <QHash>
#include <QString>

namespace hvq
{

class DesignedLexicon;
class LangManClient;

// The main window's own message texts, translated like its captions: each
// has a key in the window's section of the language files and a design text
// that stands until a language gives another.
class WindowMessages
{
public:
    // Registers every message with the window's language client, which
    // outlives this object's use.
    explicit WindowMessages(LangManClient &client);
    WindowMessages(const WindowMessages &) = delete;
    WindowMessages &operator=(const WindowMessages &) = delete;

    // The text of `key` in the current language ("msgNewResults.text").
    QString text(const char *key) const;
    // The download summary's texts in the current language.
    ImportTexts importTexts(const DesignedLexicon &lexicon) const;

private:
    QHash<QString, QString> m_texts;
};

} // namespace hvq
