/*
 * Resolves the program's messages to the current language through one translator that the whole
 * process shares. messageText calls that translator under a mutex and falls back to the English
 * text. useMessagesOf copies the engine's [Messages] texts for each listed message into a hash. It
 * installs a translator that only looks in that copy, so the engine can change or disappear
 * afterwards without affecting it.
 */
#include "Messages.h"

#include "platform/lang/LangManEngine.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace hvq
{

namespace
{

// Errors are also made beside the window (the download's own thread).
QMutex translatorLock;
// A function-local static, built on first use as an empty std::function, so until one is set every
// message is English.
MessageTranslator &translator()
{
    static MessageTranslator current;
    return current;
}

} // namespace

QString messageText(const MessageText &message)
{
    {
        // The lock is held while the translator runs, so a concurrent replacement cannot destroy
        // the function during the call.
        QMutexLocker lock(&translatorLock);
        // An empty translation is treated like a missing one, and the English text is used.
        if (translator())
            if (const std::optional<QString> text = translator()(QString::fromLatin1(message.key));
                text && !text->isEmpty())
                return *text;
    }
    // Decoded outside the lock; the English texts are UTF-8 while keys are read as Latin-1.
    return QString::fromUtf8(message.design);
}

void setMessageTranslator(MessageTranslator translator_)
{
    QMutexLocker lock(&translatorLock);
    // The previous translator is destroyed while the lock is held, after no call can still be
    // using it.
    translator() = std::move(translator_);
}

// The engine is only read here, outside the message lock. Example: a [Messages] line
// "errDatabaseNotOpen.text=..." is copied, and a key with no line in the file keeps its English
// text.
void useMessagesOf(const LangManEngine &engine)
{
    QHash<QString, QString> texts;
    // Only messages in this list are copied, so keys in the file that are not listed are ignored.
    for (const MessageText &m : programMessages()) {
        const QString key = QString::fromLatin1(m.key);
        if (const std::optional<QString> text = engine.text(QStringLiteral("Messages"), key))
            texts.insert(key, *text);
    }
    // The hash is captured by value, so the translator holds no reference to the engine.
    setMessageTranslator([texts](const QString &key) -> std::optional<QString> {
        const auto it = texts.constFind(key);
        if (it == texts.cend())
            return std::nullopt;
        return *it;
    });
}

const std::vector<MessageText> &programMessages()
{
    // Built once, on the first call; C++ makes the initialization of a function-local static run
    // only once, even across threads.
    static const std::vector<MessageText> all{
        msg::kEngineMissingIn,
        msg::kEngineMissing,
        msg::kDatabaseFileMissing,
        msg::kDatabaseFileUnreadable,
        msg::kDriverMissing,
        msg::kServerSilent,
        msg::kDatabaseInUse,
        msg::kServerUnreachable,
        msg::kDatabaseNotOpened,
        msg::kDatabaseNotOpen,
        msg::kBackupNotWritten,
        msg::kBackupFileExists,
        msg::kBackupToolMissing,
        msg::kServerBackupFailed,
        msg::kSchemaNewer,
        msg::kSchemaAlias,
        msg::kUpgradeFailed,
        msg::kUpgradeFillFailed,
        msg::kDataFolderNotCreated,
        msg::kEmptyDatabaseMissing,
        msg::kEmptyDatabaseNotCopied,
        msg::kDatabaseNotSetUp,
        msg::kFileNotOpened,
        msg::kSpeciesNone,
        msg::kFileNotWritten,
        msg::kPageTooLarge,
        msg::kReportNoPages,
        msg::kFolderMissing,
        msg::kIsAFolder,
        msg::kNoTemporaryFolder,
        msg::kSpreadsheetNotStarted,
        msg::kSpreadsheetTimeout,
        msg::kSpreadsheetFailed,
        msg::kSpreadsheetNoWorkbook,
        msg::kNotStarted,
        msg::kSettingsNotWritten,
        msg::kFileNotRead,
        msg::kTemplateDamagedAt,
        msg::kTemplateDamagedAtElement,
        msg::kTemplateTooLarge,
        msg::kTemplateProblem,
        msg::kNoReportDefinition,
        msg::kNotPreparedReport,
        msg::kPreparedNoMark,
        msg::kPreparedVersion,
        msg::kPreparedHeader,
        msg::kPreparedPages,
        msg::kPrinterNotWritable,
        msg::kPrinterNoNewPage,
        msg::kPrinterNotFinished,
        msg::kFontMissing,
        msg::kFontUnusable,
        msg::kXlsxWriterNotLoaded,
        msg::kConversionCancelled,
        msg::kPortNotOpened,
        msg::kPortPermission,
        msg::kPortBusy,
        msg::kPortSimulatedFails,
        msg::kDatabaseNotValid,
        msg::kHeaderTooShort,
        msg::kHeaderMissing,
        msg::kHeaderStructure,
        msg::kHeaderPageSize,
        msg::kHeaderLength,
        msg::kHeaderSecondPage,
        msg::kLockFolderUnusable,
        msg::kLockIsLink,
        msg::kLockNotFolder,
        msg::kLockOtherUser,
        msg::kLockOthersWrite,
        msg::kSchemaUpgraded,
        msg::kProceduresMissing,
        msg::kSettingsValueUnreadable,
        msg::kSettingsUnreadable,
        msg::kSettingsAccessRefused,
        msg::kSettingsNotIni,
        msg::kParameterNotFound,
        msg::kFieldNotFound,
        msg::kFieldTypeMismatch,
        msg::kEmptyDataSet,
        msg::kProcedureInputs,
        msg::kTransactionActive,
        msg::kTransactionEnded,
        msg::kChartAxis,
        msg::kPortMisuse,
        msg::kLinkFreed,
        msg::kNotifierNeedsApplication,
        msg::kNotifierExists,
        msg::kWindowUnnamed,
        msg::kSignalsTwice,
        msg::kSignalPipe,
        msg::kStoppedBySignal,
        msg::kWorkbookNotWritten,
        msg::kConvertedNotRead,
        msg::kJpegPagesToStream,
        msg::kSpreadsheetNotBegun,
        msg::kZipError,
        msg::kWorkbookNotCreated,
        msg::kOutOfMemory,
        msg::kSheetNameRefused,
        msg::kSettingsNotText,
        msg::kSettingsMixed,
        msg::kSpeciesNamesCut,
        msg::kSpeciesNamesCutAt,
        msg::kSpeciesNamesMore,
        msg::kMigrationProcedures,
        msg::kMigrationOneResult,
        msg::kDeviceWithoutSerial,
        msg::kMigrationDeviceRows,
        msg::kMigrationSampleStatistics,
        msg::kMigrationProceduresAndTriggers,
        msg::kRecordingVersion,
        msg::kDuplicatesRemoved,
        msg::kNoMeterFound,
        msg::kReplyNotEnded,
        msg::kReplyTooLargeBytes,
        msg::kReplyStrayBytes,
        msg::kImportEndedByDatabase,
        msg::kSpeciesAsStored,
        msg::kFileLeftAsItWas,
        msg::kBackingUp,
        msg::kCountingNewResults,
    };
    return all;
}

} // namespace hvq
