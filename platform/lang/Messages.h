/*
 * Declares the program's translatable messages as compile-time pairs of a language-file key and an
 * English text, plus the functions that resolve them. messageText asks the installed translator
 * and falls back to the English text. useMessagesOf copies only messages found in programMessages,
 * so a constant added here but left out of that list stays English in every language. Every key
 * has the form name.text, which the language-file parser requires in any section other than
 * Lexicon.
 */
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
    // Converted as Latin-1 when it is compared with language-file keys; every key below is plain
    // ASCII.
    const char *key;
    // UTF-8 bytes, decoded by messageText only when no translation is found.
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
// Replaces any earlier translator under the message lock; an empty function brings back the
// English texts.
void setMessageTranslator(MessageTranslator translator);

// A declaration is enough, since useMessagesOf takes the engine by reference.
class LangManEngine;
// Makes the engine's current language the one of the messages (a copy of
// its texts: a later change of language needs another call).
void useMessagesOf(const LangManEngine &engine);

// Every message, for the check that each language translates them all.
const std::vector<MessageText> &programMessages();

namespace msg
{
// Each constant is an inline constexpr variable, one object in all files that include this header.
// %1 names what is missing and %2 the places searched.
inline constexpr MessageText kEngineMissingIn{
    "errEngineMissingIn.text", "The embedded Firebird engine is missing: %1 is in none of %2. "
                               "Install the package firebird3.0-server-core."};
// Same opening as kEngineMissingIn, but with one placeholder and no install advice.
inline constexpr MessageText kEngineMissing{
    "errEngineMissing.text", "The embedded Firebird engine is missing: %1 not found."};
inline constexpr MessageText kDatabaseFileMissing{"errDatabaseFileMissing.text",
                                                  "The database file %1 does not exist."};
inline constexpr MessageText kDatabaseFileUnreadable{"errDatabaseFileUnreadable.text",
                                                     "The database file %1 cannot be read."};
inline constexpr MessageText kDriverMissing{
    "errDriverMissing.text", "The Firebird database driver of Qt (QIBASE) is not installed."};
// When filled with QString::arg, %n marks the argument, not its place, so a translation may
// reorder server, seconds and purpose freely.
inline constexpr MessageText kServerSilent{
    "errServerSilent.text", "The database server %1 did not answer within %2 s for %3. Check "
                            "that the server runs, that its name and port are right and that no "
                            "firewall stands between."};
inline constexpr MessageText kDatabaseInUse{
    "errDatabaseInUse.text", "The database %1 is in use by another HVQ program (hvq or "
                             "hvq-import). Close that program and try again."};
// Same closing advice as kServerSilent, with %3 a reason where that message has a timeout.
inline constexpr MessageText kServerUnreachable{
    "errServerUnreachable.text", "The database server %1 cannot be reached for %2: %3. Check that "
                                 "the server runs, that its name and port are right and that no "
                                 "firewall stands between."};
// Differs from kDatabaseNotOpen below by one letter of its name; this one takes a name and a
// reason, that one takes nothing.
inline constexpr MessageText kDatabaseNotOpened{"errDatabaseNotOpened.text",
                                                "The database %1 cannot be opened: %2"};
inline constexpr MessageText kDatabaseNotOpen{"errDatabaseNotOpen.text",
                                              "The database is not open."};
inline constexpr MessageText kBackupNotWritten{
    "errBackupNotWritten.text", "The backup %1 of the database %2 could not be written: %3"};
// A lower-case clause without a period, worded to stand after a colon, such as the %3 of
// kBackupNotWritten.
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
// "%5 It was" has no separator, so the reason filled in must end in its own punctuation for the
// sentences to part.
inline constexpr MessageText kUpgradeFailed{
    "errUpgradeFailed.text", "The database %1 could not be upgraded from schema version %2 to %3 "
                             "(%4): %5 It was left as it was; its backup is %6."};
// %2 appears twice; QString::arg replaces every occurrence of the lowest unfilled number, so one
// argument fills both and six arguments fill %1 to %6.
inline constexpr MessageText kUpgradeFillFailed{
    "errUpgradeFillFailed.text",
    "The database %1 could not be upgraded from schema version %2 to %3 (filling %4): %5 It "
    "keeps version %2 and is upgraded again at its next opening; its backup is %6."};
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
// %2 comes after a full stop, so the reason reads as a sentence of its own.
inline constexpr MessageText kFileNotOpened{"errFileNotOpened.text", "Cannot open file \"%1\". %2"};
inline constexpr MessageText kSpeciesNone{
    "errSpeciesNone.text", "%1 holds no species: no line gives a species code from 1 up with a "
                           "name."};
// Same shape as kFileNotOpened: %1 in quotes, then %2 after a full stop.
inline constexpr MessageText kFileNotWritten{"errFileNotWritten.text",
                                             "Cannot write the file \"%1\". %2"};
inline constexpr MessageText kPageTooLarge{"errPageTooLarge.text",
                                           "The page is too large for a picture."};
inline constexpr MessageText kReportNoPages{"errReportNoPages.text", "The report has no pages."};
// This and the next six texts are lower-case clauses without a final period, worded to finish
// another message rather than stand alone.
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
// The report template and prepared reports.
inline constexpr MessageText kFileNotRead{"errFileNotRead.text", "Cannot read file \"%1\". %2"};
inline constexpr MessageText kTemplateDamagedAt{
    "errTemplateDamagedAt.text", "The report template \"%1\" is damaged: line %2: %3"};
// %3 already sits inside angle brackets, so the element's name is filled in without them.
inline constexpr MessageText kTemplateDamagedAtElement{
    "errTemplateDamagedAtElement.text",
    "The report template \"%1\" is damaged: line %2, element <%3>: %4"};
// The byte count and both megabyte figures arrive as separate arguments; the text itself converts
// nothing.
inline constexpr MessageText kTemplateTooLarge{
    "errTemplateTooLarge.text", "The report template \"%1\" is damaged: it holds %2 bytes (%3 MB), "
                                "more than the %4 MB a template may hold"};
inline constexpr MessageText kTemplateProblem{"errTemplateProblem.text",
                                              "The report template \"%1\": %2"};
inline constexpr MessageText kNoReportDefinition{"errNoReportDefinition.text",
                                                 "No report definition is loaded."};
inline constexpr MessageText kNotPreparedReport{
    "errNotPreparedReport.text", "The file \"%1\" is not a prepared report of this program: %2"};
// This and the next three are reasons worded for the %2 of kNotPreparedReport; kPreparedVersion
// carries its own %1.
inline constexpr MessageText kPreparedNoMark{"errPreparedNoMark.text",
                                             "it does not begin with the prepared-report mark"};
inline constexpr MessageText kPreparedVersion{"errPreparedVersion.text", "unsupported version %1"};
inline constexpr MessageText kPreparedHeader{"errPreparedHeader.text", "the header is damaged"};
inline constexpr MessageText kPreparedPages{"errPreparedPages.text",
                                            "page data is damaged or cut short"};
inline constexpr MessageText kPrinterNotWritable{"errPrinterNotWritable.text",
                                                 "The printer or file cannot be written to."};
inline constexpr MessageText kPrinterNoNewPage{"errPrinterNoNewPage.text",
                                               "The printer or file refused a new page."};
inline constexpr MessageText kPrinterNotFinished{"errPrinterNotFinished.text",
                                                 "The printer or file could not be finished."};
inline constexpr MessageText kFontMissing{
    "errFontMissing.text", "The font %1 is missing: install the package fonts-dejavu-core."};
inline constexpr MessageText kFontUnusable{"errFontUnusable.text", "The font %1 cannot be used."};
inline constexpr MessageText kXlsxWriterNotLoaded{"errXlsxWriterNotLoaded.text",
                                                  "The XLSX writer (%1) could not be loaded: %2"};
inline constexpr MessageText kConversionCancelled{"errConversionCancelled.text",
                                                  "The conversion was cancelled."};

// The meter's port.
inline constexpr MessageText kPortNotOpened{"errPortNotOpened.text",
                                            "The meter's port %1 cannot be opened: %2"};
// Like kPortBusy and kPortSimulatedFails, starts in lower case, as the reason after the colon of
// kPortNotOpened. QString::arg leaves $USER untouched, so it shows as written.
inline constexpr MessageText kPortPermission{
    "errPortPermission.text", "permission denied. Your user needs access to the port: add "
                              "yourself to the group that owns it (usually dialout: sudo adduser "
                              "$USER dialout), then log out and in again."};
inline constexpr MessageText kPortBusy{
    "errPortBusy.text", "it is in use by another program. Close that program and try again."};
inline constexpr MessageText kPortSimulatedFails{"errPortSimulatedFails.text",
                                                 "its description sets open_fails."};

// The database file, its engine and its settings.
inline constexpr MessageText kDatabaseNotValid{
    "errDatabaseNotValid.text",
    "The database %1 cannot be opened: file %2 is not a valid database (%3)."};
inline constexpr MessageText kHeaderTooShort{"errHeaderTooShort.text",
                                             "it is too short (%1 bytes) to hold a header page"};
inline constexpr MessageText kHeaderMissing{"errHeaderMissing.text",
                                            "it does not begin with a header page"};
inline constexpr MessageText kHeaderStructure{
    "errHeaderStructure.text",
    "its on-disk structure version is %1, and this engine reads %2 only"};
inline constexpr MessageText kHeaderPageSize{
    "errHeaderPageSize.text", "its header gives a page size of %1 bytes, which no database has"};
inline constexpr MessageText kHeaderLength{
    "errHeaderLength.text",
    "its header gives pages of %1 bytes, which its length of %2 bytes contradicts"};
inline constexpr MessageText kHeaderSecondPage{
    "errHeaderSecondPage.text",
    "its header gives pages of %1 bytes, which its second page contradicts"};
// %2 fits the clauses from kLockIsLink to kLockOthersWrite; FIREBIRD_LOCK names an environment
// variable and is shown exactly as written.
inline constexpr MessageText kLockFolderUnusable{
    "errLockFolderUnusable.text", "The database engine's lock folder %1 cannot be used: %2. "
                                  "Remove it, or set FIREBIRD_LOCK to a folder of your own."};
inline constexpr MessageText kLockIsLink{"errLockIsLink.text", "it is a symbolic link"};
inline constexpr MessageText kLockNotFolder{"errLockNotFolder.text", "it is not a folder"};
inline constexpr MessageText kLockOtherUser{"errLockOtherUser.text",
                                            "it belongs to another user (uid %1)"};
inline constexpr MessageText kLockOthersWrite{"errLockOthersWrite.text", "others may write to it"};
// A msg key rather than err: the database was upgraded, yet the text lives in the same Messages
// section as the errors.
inline constexpr MessageText kSchemaUpgraded{
    "msgSchemaUpgraded.text", "The database %1 was upgraded from schema version %2 to %3; its "
                              "former state is kept in %4."};
inline constexpr MessageText kProceduresMissing{"errProceduresMissing.text",
                                                "The program's procedure definitions are missing."};
// %2 appears twice and is filled by the same argument; %4 reads on from "in [%3]" and fits
// kSettingsNotText or kSettingsMixed, which have no subject.
inline constexpr MessageText kSettingsValueUnreadable{
    "errSettingsValueUnreadable.text", "The settings file \"%1\" cannot be read: the value of %2 "
                                       "in [%3] %4. Write it as %2=\"...\"."};
// %2 fits kSettingsAccessRefused or kSettingsNotIni, which begin in lower case and end without a
// period.
inline constexpr MessageText kSettingsUnreadable{"errSettingsUnreadable.text",
                                                 "The settings file \"%1\" cannot be read: %2."};
inline constexpr MessageText kSettingsAccessRefused{"errSettingsAccessRefused.text",
                                                    "access refused"};
inline constexpr MessageText kSettingsNotIni{"errSettingsNotIni.text", "it is not in INI format"};

// Faults of the program itself, which the user can only report.
inline constexpr MessageText kParameterNotFound{"errParameterNotFound.text",
                                                "%1: parameter '%2' not found"};
inline constexpr MessageText kFieldNotFound{"errFieldNotFound.text", "%1: Field '%2' not found"};
inline constexpr MessageText kFieldTypeMismatch{
    "errFieldTypeMismatch.text", "%1: Type mismatch for field '%2', expecting: %3 actual: %4"};
// %2 is a verb phrase that completes "Cannot".
inline constexpr MessageText kEmptyDataSet{"errEmptyDataSet.text",
                                           "%1: Cannot %2 on an empty data set"};
inline constexpr MessageText kProcedureInputs{"errProcedureInputs.text",
                                              "%1: %2 inputs expected, %3 given"};
inline constexpr MessageText kTransactionActive{
    "errTransactionActive.text", "A transaction is already active on the connection."};
inline constexpr MessageText kTransactionEnded{"errTransactionEnded.text",
                                               "The transaction has already ended."};
inline constexpr MessageText kChartAxis{"errChartAxis.text", "Chart axis: %1 %2 would pass %3"};
// A fixed prefix and a point come before %1 and are shown as written.
inline constexpr MessageText kPortMisuse{"errPortMisuse.text", "tftdichip.%1: %2"};
inline constexpr MessageText kLinkFreed{"errLinkFreed.text",
                                        "MeterSession: the link object has been freed"};
inline constexpr MessageText kNotifierNeedsApplication{
    "errNotifierNeedsApplication.text", "The link notifier needs the application object"};
inline constexpr MessageText kNotifierExists{"errNotifierExists.text",
                                             "The link notifier exists already"};
// Thrown by the LangManClient constructor when the window's objectName is empty; it goes through
// messageText there like any other message.
inline constexpr MessageText kWindowUnnamed{"errWindowUnnamed.text",
                                            "LangManClient: the window has no name"};
inline constexpr MessageText kSignalsTwice{"errSignalsTwice.text",
                                           "Termination signals are handled once per process."};
inline constexpr MessageText kSignalPipe{"errSignalPipe.text",
                                         "Cannot create the pipe for termination signals: %1"};
inline constexpr MessageText kStoppedBySignal{"msgStoppedBySignal.text", "Stopped by signal %1."};
// Reasons of the exports and of files read.
inline constexpr MessageText kWorkbookNotWritten{
    "errWorkbookNotWritten.text",
    "the workbook for the spreadsheet program could not be written: %1"};
inline constexpr MessageText kConvertedNotRead{"errConvertedNotRead.text",
                                               "the converted workbook could not be read: %1"};
inline constexpr MessageText kJpegPagesToStream{
    "errJpegPagesToStream.text",
    "the report has %1 pages, a picture each: name a file, not a stream"};
inline constexpr MessageText kSpreadsheetNotBegun{
    "errSpreadsheetNotBegun.text", "the spreadsheet could not be started (zip error %1)"};
inline constexpr MessageText kZipError{"errZipError.text", "zip error %1"};
inline constexpr MessageText kWorkbookNotCreated{"errWorkbookNotCreated.text",
                                                 "the workbook could not be created"};
inline constexpr MessageText kOutOfMemory{"errOutOfMemory.text", "out of memory"};
inline constexpr MessageText kSheetNameRefused{"errSheetNameRefused.text",
                                               "a sheet name is not allowed: \"%1\", \"%2\""};
inline constexpr MessageText kSettingsNotText{"errSettingsNotText.text", "is not a text: %1"};
inline constexpr MessageText kSettingsMixed{"errSettingsMixed.text",
                                            "mixes quoted and unquoted parts: %1"};
// %3 appears twice; %4 fits a list built from kSpeciesNamesCutAt items and, for the rest,
// kSpeciesNamesMore.
inline constexpr MessageText kSpeciesNamesCut{
    "msgSpeciesNamesCut.text", "%1: %2 species names are longer than the %3 characters the "
                               "database keeps and were cut to %3: %4."};
inline constexpr MessageText kSpeciesNamesCutAt{"msgSpeciesNamesCutAt.text", "line %1 (%2)"};
inline constexpr MessageText kSpeciesNamesMore{"msgSpeciesNamesMore.text", "%1 more"};
// The steps of a schema upgrade.
inline constexpr MessageText kMigrationProcedures{"msgMigrationProcedures.text",
                                                  "the stored procedures and indexes of version 1"};
// The migration texts are noun phrases, not sentences, worded to fill a step such as the %4 of
// kUpgradeFailed or kUpgradeFillFailed.
inline constexpr MessageText kMigrationOneResult{"msgMigrationOneResult.text",
                                                 "one result per sample and time"};
// A meter's device row before its serial number is known.
inline constexpr MessageText kDeviceWithoutSerial{"msgDeviceWithoutSerial.text", "Device %1"};
inline constexpr MessageText kMigrationDeviceRows{"msgMigrationDeviceRows.text",
                                                  "a device row per meter"};
inline constexpr MessageText kMigrationSampleStatistics{"msgMigrationSampleStatistics.text",
                                                        "the statistics of each sample"};
inline constexpr MessageText kMigrationProceduresAndTriggers{
    "msgMigrationProceduresAndTriggers.text", "the stored procedures and triggers"};
inline constexpr MessageText kRecordingVersion{"msgRecordingVersion.text", "recording the version"};
inline constexpr MessageText kDuplicatesRemoved{
    "msgDuplicatesRemoved.text",
    "%1 duplicate results (a second result of the same sample and time) were removed; of each "
    "such group the marked result, else the first stored, was kept."};
// The command-line programs, once their language is known.
inline constexpr MessageText kNoMeterFound{
    "errNoMeterFound.text", "No meter found: no FTDI device with a serial number beginning \"PP\" "
                            "answered the identification. Is the meter on and connected?"};
inline constexpr MessageText kReplyNotEnded{
    "errReplyNotEnded.text", "Import error: the meter's history reply was empty or did not end "
                             "with \"*\". Nothing was stored."};
inline constexpr MessageText kReplyTooLargeBytes{
    "errReplyTooLargeBytes.text", "Import error: the meter's history reply was too large (more "
                                  "than %1 bytes). Nothing was stored."};
inline constexpr MessageText kReplyStrayBytes{
    "errReplyStrayBytes.text", "Import error: the reply is damaged: %1 stray bytes; repeat the "
                               "download. Nothing was stored."};
// As with %5 of kUpgradeFailed, a sentence follows %1 directly, so the reason filled in must end
// with its own punctuation.
inline constexpr MessageText kImportEndedByDatabase{
    "errImportEndedByDatabase.text",
    "The database ended the import: %1 What was stored before it is kept."};
inline constexpr MessageText kSpeciesAsStored{
    "msgSpeciesAsStored.text", "Species names are written as stored with the samples."};
inline constexpr MessageText kFileLeftAsItWas{"msgFileLeftAsItWas.text",
                                              "%1 \"%2\" is left as it was."};
// What a long step beside the window does.
inline constexpr MessageText kBackingUp{"msgBackingUp.text",
                                        "Backing up the database before its upgrade..."};
// The last constant here, and also the last entry of programMessages.
inline constexpr MessageText kCountingNewResults{
    "msgCountingNewResults.text",
    "Counting %1 new results into the statistics of their samples..."};
} // namespace msg

} // namespace hvq
