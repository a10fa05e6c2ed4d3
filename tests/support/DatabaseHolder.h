#pragma once

#include <QProcess>
#include <QString>

namespace hvq::test
{

// Another process that holds a database file open, as a second program
// would: the test program itself started again in holding mode. The file is
// held until the holder is destroyed.
class DatabaseHolder
{
public:
    explicit DatabaseHolder(const QString &databaseFile);
    ~DatabaseHolder();
    DatabaseHolder(const DatabaseHolder &) = delete;
    DatabaseHolder &operator=(const DatabaseHolder &) = delete;

    // True once the holder reported the file open.
    bool isHolding() const { return m_holding; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    bool m_holding = false;
    QString m_error;
};

// Holding mode of a test program, run from main before the tests: when the
// environment names a file to hold, opens it, says so and waits until its
// standard input closes. Returns the exit code then, or -1 to run the tests.
int holdDatabaseIfAsked();

} // namespace hvq::test
