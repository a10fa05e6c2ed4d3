#pragma once

#include "store/Database.h"
#include "store/HistoryImport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace hvq
{

class Clock;
class MeterSession;
class SpeciesTable;

// What a download works with. The species table, the meter session and the
// clock outlive the job; the meter session is the job's alone while it runs.
struct DownloadSetup {
    ConnectionSettings database; // the job opens a connection of its own to it
    const SpeciesTable *species = nullptr;
    int languageNumber = 0; // species names in this language
    MeterSession *meter = nullptr;
    Clock *clock = nullptr;
};

// How a download ended.
struct DownloadOutcome {
    ImportResult result;
    // An error outside the import's own outcomes (the database could not be
    // opened, the link failed): its text; empty otherwise.
    QString error;
    bool cancelled = false; // cancel() was called before the end
};

// One download of the meter's history (search, identification, exchange,
// decoding, storing) on a thread of its own with a database connection of
// its own, so that the window stays responsive. The import itself is
// importHistory: its timing, its transaction and its commits are the same
// on either thread. Signals other than `finished` are emitted on the
// worker thread; connect them queued (the default for a receiver on the
// window's thread).
class DownloadJob : public QObject
{
    Q_OBJECT

public:
    explicit DownloadJob(DownloadSetup setup, QObject *parent = nullptr);
    // Cancels and waits for the worker.
    ~DownloadJob() override;
    DownloadJob(const DownloadJob &) = delete;
    DownloadJob &operator=(const DownloadJob &) = delete;

    void start();
    // Any thread. The search and the exchange end at once (a cut-short
    // history is not stored); storing stops at the next record, committing
    // what was stored.
    void cancel();
    bool cancelRequested() const { return m_cancel.load(); }
    // True until the worker has ended.
    bool isRunning() const;
    // Waits up to `ms` for the worker to end; true when it has.
    bool wait(int ms);
    // Complete once the worker has ended.
    const DownloadOutcome &outcome() const { return m_outcome; }

Q_SIGNALS:
    void stageChanged(int stage); // an ImportStage
    void identified(const QByteArray &serialNumber, const QByteArray &firmware);
    // Whole records of the history received so far and their rate (0 while
    // it cannot be told yet).
    void received(int records, double recordsPerSecond);
    // Storing: the bar's 40 to 100, and the records of the reply.
    void storing(int percent, int records);
    // On the thread that owns the job, after the worker has ended.
    void finished();

private:
    void run();
    void hold(int ms);

    DownloadSetup m_setup;
    std::atomic<bool> m_cancel{false};
    DownloadOutcome m_outcome;
    std::unique_ptr<QThread> m_thread;
};

} // namespace hvq
