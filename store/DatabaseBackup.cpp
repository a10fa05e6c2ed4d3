#include "DatabaseBackup.h"
#include "platform/lang/Messages.h"

#include "platform/Error.h"
#include "store/DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace hvq
{

QString backupName(const QString &path, int version, const QDateTime &when, bool onServer)
{
    const QFileInfo file(path);
    const QString suffix = onServer ? QStringLiteral("fbk") : file.suffix();
    const QString name = QStringLiteral("%1-schema%2-%3%4")
                             .arg(file.completeBaseName())
                             .arg(version)
                             .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                  suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

namespace
{

// The copy goes to a temporary file that replaces nothing until complete.
void copyFile(const QString &source, const QString &target)
{
    const auto fail = [&](const QString &reason) {
        return Error(
            messageText(msg::kBackupNotWritten)
                .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(source), reason));
    };
    if (QFileInfo::exists(target))
        throw fail(messageText(msg::kBackupFileExists));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw fail(in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw fail(out.errorString());
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            throw fail(out.errorString());
    }
    if (in.error() != QFileDevice::NoError)
        throw fail(in.errorString());
    // The copy holds the same data: no one may read it who may not read the
    // database.
    out.setPermissions(in.permissions());
    if (!out.commit())
        throw fail(out.errorString());
}

} // namespace

void backUpDatabaseFile(Database &db, const QString &target)
{
    const ConnectionSettings settings = db.settings();
    const QString source = parseDatabaseLocation(settings.location).path;
    db.close();
    try {
        copyFile(source, target);
    } catch (...) {
        db.open(settings);
        throw;
    }
    db.open(settings);
}

void backUpServerDatabase(const ConnectionSettings &settings, const QString &target)
{
    const DatabaseLocation location = parseDatabaseLocation(settings.location);
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty())
        throw Error(messageText(msg::kBackupToolMissing).arg(location.displayName()));
    const QString serviceManager =
        DatabaseLocation{location.host, location.port, QStringLiteral("service_mgr")}
            .connectionString();
    QProcess process;
    // The password goes through the environment, not the command line that
    // every user may read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), settings.userName);
    environment.insert(QStringLiteral("ISC_PASSWORD"), settings.password);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(
        gbak, {QStringLiteral("-b"), QStringLiteral("-se"), serviceManager, location.path, target});
    const bool finished = process.waitForFinished(30 * 60 * 1000);
    if (!finished)
        process.kill();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString words = QString::fromLocal8Bit(process.readAll()).trimmed();
        throw Error(messageText(msg::kServerBackupFailed)
                        .arg(location.displayName(), target,
                             words.isEmpty() ? process.errorString() : words));
    }
}

} // namespace hvq
