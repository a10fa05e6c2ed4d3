#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace hvq
{

// One of the program's own messages: its key in the language files (section
// "Messages") and its English text, with %1, %2 ... for what it names.
struct MessageText {
    const char *key;
    const char *design;
};

// The message in the current language (the English text when no language
// is set or the language lacks it). Arguments are filled in by the caller;
// a reason given by the system or the database engine is appended as it
// comes.
QString messageText(const MessageText &message);

// Where messageText finds translations: the language engine of the program
// sets it at every change of language. Unset, the English texts stand.
using MessageTranslator = std::function<std::optional<QString>(const QString &key)>;
void setMessageTranslator(MessageTranslator translator);

class LangManEngine;
// Makes the engine's current language the one of the messages (a copy of
// its texts: a later change of language needs another call).
void useMessagesOf(const LangManEngine &engine);

// Every message, for the check that each language translates them all.
const std::vector<MessageText> &programMessages();

namespace msg
{
inline constexpr MessageText kEngineMissingIn{
    "errEngineMissingIn.text", "The embedded Firebird engine is missing: %1 is in none of %2. "
                               "Install the package firebird3.0-server-core."};
inline constexpr MessageText kEngineMissing{
    "errEngineMissing.text", "The embedded Firebird engine is missing: %1 not found."};
inline constexpr MessageText kDatabaseFileMissing{"errDatabaseFileMissing.text",
                                                  "The database file %1 does not exist."};
inline constexpr MessageText kDatabaseFileUnreadable{"errDatabaseFileUnreadable.text",
                                                     "The database file %1 cannot be read."};
inline constexpr MessageText kDriverMissing{
    "errDriverMissing.text", "The Firebird database driver of Qt (QIBASE) is not installed."};
inline constexpr MessageText kServerSilent{
    "errServerSilent.text", "The database server %1 did not answer within %2 s for %3. Check "
                            "that the server runs, that its name and port are right and that no "
                            "firewall stands between."};
inline constexpr MessageText kDatabaseInUse{
    "errDatabaseInUse.text", "The database %1 is in use by another HVQ program (hvq or "
                             "hvq-import). Close that program and try again."};
inline constexpr MessageText kServerUnreachable{
    "errServerUnreachable.text", "The database server %1 cannot be reached for %2: %3. Check that "
                                 "the server runs, that its name and port are right and that no "
                                 "firewall stands between."};
inline constexpr MessageText kDatabaseNotOpened{"errDatabaseNotOpened.text",
                                                "The database %1 cannot be opened: %2"};
inline constexpr MessageText kDatabaseNotOpen{"errDatabaseNotOpen.text",
                                              "The database is not open."};
inline constexpr MessageText kBackupNotWritten{
    "errBackupNotWritten.text", "The backup %1 of the database %2 could not be written: %3"};
inline constexpr MessageText kBackupFileExists{"errBackupFileExists.text",
                                               "a file of that name exists"};
inline constexpr MessageText kBackupToolMissing{
    "errBackupToolMissing.text", "The database %1 must be backed up before it is upgraded, and the "
                                 "backup tool gbak is missing. Install the package "
                                 "firebird3.0-utils."};
inline constexpr MessageText kServerBackupFailed{
    "errServerBackupFailed.text", "The server could not back up the database %1 to %2: %3"};
inline constexpr MessageText kSchemaNewer{
    "errSchemaNewer.text", "The database %1 has schema version %2, made by a newer version of "
                           "this program; this one knows versions up to %3. Use the newer "
                           "program. The database was not changed."};
inline constexpr MessageText kSchemaAlias{
    "errSchemaAlias.text", "The database %1 has schema version %2 and needs an upgrade to %3, "
                           "with a backup beside it first; its server names it by an alias, so "
                           "its folder is unknown here. Open it once by its path on the "
                           "server. The database was not changed."};
inline constexpr MessageText kUpgradeFailed{
    "errUpgradeFailed.text", "The database %1 could not be upgraded from schema version %2 to %3 "
                             "(%4): %5 It was left as it was; its backup is %6."};
inline constexpr MessageText kDataFolderNotCreated{
    "errDataFolderNotCreated.text",
    "The data folder %1 cannot be created, so the database %2 cannot be "
    "set up there."};
inline constexpr MessageText kEmptyDatabaseMissing{
    "errEmptyDatabaseMissing.text",
    "The empty database %1 that is copied at first start is missing; "
    "reinstall the program."};
inline constexpr MessageText kEmptyDatabaseNotCopied{
    "errEmptyDatabaseNotCopied.text", "The empty database %1 cannot be copied to %2: %3"};
inline constexpr MessageText kDatabaseNotSetUp{"errDatabaseNotSetUp.text",
                                               "The database %1 cannot be set up: %2"};
inline constexpr MessageText kFileNotOpened{"errFileNotOpened.text", "Cannot open file \"%1\". %2"};
inline constexpr MessageText kSpeciesNone{
    "errSpeciesNone.text", "%1 holds no species: no line gives a species code from 1 up with a "
                           "name."};
inline constexpr MessageText kFileNotWritten{"errFileNotWritten.text",
                                             "Cannot write the file \"%1\". %2"};
inline constexpr MessageText kPageTooLarge{"errPageTooLarge.text",
                                           "The page is too large for a picture."};
inline constexpr MessageText kReportNoPages{"errReportNoPages.text", "The report has no pages."};
inline constexpr MessageText kFolderMissing{"errFolderMissing.text",
                                            "the folder \"%1\" does not exist"};
inline constexpr MessageText kIsAFolder{"errIsAFolder.text", "it is a folder"};
inline constexpr MessageText kNoTemporaryFolder{"errNoTemporaryFolder.text",
                                                "no temporary folder: %1"};
inline constexpr MessageText kSpreadsheetNotStarted{
    "errSpreadsheetNotStarted.text", "the spreadsheet program (%1) could not be started: %2"};
inline constexpr MessageText kSpreadsheetTimeout{
    "errSpreadsheetTimeout.text", "the spreadsheet program did not finish within %1 s"};
inline constexpr MessageText kSpreadsheetFailed{
    "errSpreadsheetFailed.text", "the spreadsheet program failed (exit status %1): %2"};
inline constexpr MessageText kSpreadsheetNoWorkbook{
    "errSpreadsheetNoWorkbook.text", "the spreadsheet program wrote no Excel workbook"};
inline constexpr MessageText kNotStarted{
    "errNotStarted.text", "This action is not available because the program did not start "
                          "completely. Correct the error shown at start and start the program "
                          "again."};
inline constexpr MessageText kSettingsNotWritten{
    "errSettingsNotWritten.text",
    "The settings file %1 could not be written: the window's placement "
    "and the marking dates are not kept."};
} // namespace msg

} // namespace hvq
