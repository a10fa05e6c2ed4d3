/*
 * Keeps the main window's own message texts. Each entry starts as its design text and is
 * registered with the language client, whose callback replaces the stored text when a language is
 * applied. text() reads the current text by key. importTexts gathers the texts a history import
 * reports with, two of them taken from the designed lexicon by position.
 */
#include "app/WindowMessages.h"

#include "platform/ExportFile.h"
#include "platform/lang/DesignedLexicon.h"
#include "platform/lang/LangManClient.h"

namespace hvq
{

namespace
{

// Item positions passed to DesignedLexicon::item in importTexts.
constexpr int kLexiconRecordsRead = 7;
constexpr int kLexiconRecords = 8;

struct WindowMessage {
    const char *key;
    const char *design;
};
// Texts holding %1 carry a placeholder that the user of the text fills with arg().
constexpr WindowMessage kMessages[] = {
    {"msgRecordsSkipped.text", "%1 records skipped."},
    {"msgFirstRefusal.text", "First refusal: %1"},
    {"msgNewResults.text", "%1 new results."},
    {"msgStrayBytes.text", "%1 stray bytes before the end mark were ignored."},
    {"msgReplyIncomplete.text", "The reply did not end cleanly: the download may be incomplete."},
    {"msgLastRecordDamaged.text",
     "The last record looked damaged (a byte was lost in it) and was not stored."},
    {"msgReplyDamaged.text",
     "The reply is damaged: %1 stray bytes; repeat the download. Nothing was stored."},
    {"msgReplyTooLarge.text", "The reply was too large. Nothing was stored."},
    {"msgDatabaseEnded.text",
     "The database ended the import: %1\nWhat was stored before the error is kept."},
    {"msgFileNotWritten.text", kFileWriteFailedText},
    {"msgCancelledReceiving.text",
     "Download cancelled. The history was not received completely, so nothing was stored."},
    {"msgCancelledStoring.text",
     "Download cancelled while storing. %1 new results were kept; START stores the rest."},
    {"msgTableCsv.text", "CSV (comma-separated)"},
    {"msgTableXlsx.text", "Excel workbook"},
    {"msgTableAllResults.text", "All results, not only the marked ones"},
    {"msgTableAllMeters.text", "All meters, not only the selected one"},
};

} // namespace

WindowMessages::WindowMessages(LangManClient &client)
{
    for (const WindowMessage &m : kMessages) {
        const QString key = QString::fromLatin1(m.key);
        const QString design = QString::fromUtf8(m.design);
        // The design text is stored first, so text() has a value before any language is applied.
        m_texts.insert(key, design);
        // The callback captures this, so the client must not call it once this object is gone.
        client.addEntry(
            key, [this, key](const QString &text) { m_texts.insert(key, text); }, design);
    }
}

QString WindowMessages::text(const char *key) const
{
    // An unknown key gives an empty string.
    return m_texts.value(QString::fromLatin1(key));
}

ImportTexts WindowMessages::importTexts(const DesignedLexicon &lexicon) const
{
    // The values are given in the order of ImportTexts' members, so this order must match the
    // struct.
    return {lexicon.item(kLexiconRecordsRead), lexicon.item(kLexiconRecords),
            text("msgRecordsSkipped.text"),    text("msgFirstRefusal.text"),
            text("msgNewResults.text"),        text("msgStrayBytes.text"),
            text("msgReplyIncomplete.text"),   text("msgLastRecordDamaged.text")};
}

} // namespace hvq
