/*
 * Builds a test database from a fresh copy of HVQBASE.fb and gives tests helpers that add samples
 * and results through the DataModule's stored procedures, then read or patch the tables with plain
 * SQL on FDConnection1. execDirect bypasses that connection for statements whose bodies hold named
 * variables. logProcedureCalls and installRefusals change the schema, so a test calls them before
 * the behaviour they watch. resultMarks and loggedCalls turn rows into strings so that tests can
 * compare them as lists.
 */
#include "GridsFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace hvq::test
{

// dir is declared before data, so the copied database file exists by the time connect runs, and
// openTables follows only after the connection is made.
GridsDatabase::GridsDatabase()
{
    data.connect(dir.file(QStringLiteral("HVQBASE.fb")));
    data.openTables();
}

int GridsDatabase::addSample(int sampleNumber, const QString &species, int speciesCode)
{
    // Every sample is created with 22 as the first procedure argument, the same value markByDate
    // later logs as the device, and the procedure's return value becomes the sample's key.
    return data.FDSP_AddObiekt
        .execute({22, speciesCode, QString(), species, QString(), sampleNumber})
        .toInt();
}

int GridsDatabase::addResult(int sample, const QDateTime &time, const QVariant &mark,
                             double moisture, int dane3)
{
    // The mark is not among the procedure's arguments, so it is written afterwards by a direct
    // update of the new row.
    data.FDSP_AddWynik.execute(
        {sample, time, moisture, 20.5, dane3, 0.0, 0, QString(), QVariant(), QVariant()});
    // The new key is taken as the highest IDWYN, which holds only while keys grow and nothing else
    // inserts in between.
    const int key = scalar(QStringLiteral("select max(IDWYN) from WYNIKI")).toInt();
    // A null mark becomes the SQL literal null; for example, QVariant() with key 7 gives update
    // WYNIKI set REZI1 = null where IDWYN = 7.
    exec(QStringLiteral("update WYNIKI set REZI1 = %1 where IDWYN = %2")
             .arg(mark.isNull() ? QStringLiteral("null") : mark.toString())
             .arg(key));
    return key;
}

void GridsDatabase::exec(const QString &sql)
{
    data.FDConnection1.run(sql);
}

QVariant GridsDatabase::scalar(const QString &sql)
{
    const ResultSet r = data.FDConnection1.run(sql);
    // No rows give an invalid QVariant; otherwise the first column of the first row is returned.
    return r.rows.isEmpty() ? QVariant() : r.rows.front().front();
}

QStringList GridsDatabase::resultMarks(int sample)
{
    QStringList marks;
    const ResultSet r = data.FDConnection1.run(
        QStringLiteral("select REZI1 from WYNIKI where IDOB = %1 order by IDWYN").arg(sample));
    for (const auto &row : r.rows)
        marks << (row.front().isNull() ? QStringLiteral("null") : row.front().toString());
    return marks;
}

void GridsDatabase::execDirect(const QString &sql)
{
    // Straight to the engine, without the driver's placeholder parsing, so
    // that procedure bodies keep their ":NAME" variables.
    const QStringList names = QSqlDatabase::connectionNames();
    // ASSERT only leaves this helper, so unless exactly one connection exists the statement is not
    // run and the test is marked failed.
    ASSERT_EQ(names.size(), 1);
    QSqlQuery query(QSqlDatabase::database(names.front()));
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
}

void GridsDatabase::logProcedureCalls()
{
    // The table and generator come first because the altered procedure bodies below write to them.
    exec(QStringLiteral("create table CALL_LOG (N integer, NAME varchar(31), A varchar(40), "
                        "B varchar(40), C varchar(40))"));
    exec(QStringLiteral("create generator GEN_CALL_LOG"));
    // Each procedure logs its inputs and then still updates REZI1, and for the date procedures
    // REZI2; the date range is half-open, DATACZAS from DATA_OD up to but not including DATA_DO.
    execDirect(QStringLiteral(
        "alter procedure P_SELECT_WYNIKI (IDDX integer, SELE integer) as begin "
        "insert into CALL_LOG values (gen_id(GEN_CALL_LOG, 1), 'P_SELECT_WYNIKI', :IDDX, :SELE, "
        "null); "
        "update WYNIKI set REZI1 = :SELE where IDOB = :IDDX; end"));
    execDirect(QStringLiteral(
        "alter procedure P_SELECTDATES (DATA_OD date, DATA_DO date) as begin "
        "insert into CALL_LOG values (gen_id(GEN_CALL_LOG, 1), 'P_SELECTDATES', :DATA_OD, "
        ":DATA_DO, null); "
        "update WYNIKI set REZI1 = 1 where DATACZAS >= :DATA_OD and DATACZAS < :DATA_DO; "
        "update OBIEKTY O set O.REZI2 = 1 where exists (select 1 from WYNIKI W where "
        "W.IDOB = O.IDOB and W.DATACZAS >= :DATA_OD and W.DATACZAS < :DATA_DO); end"));
    execDirect(QStringLiteral(
        "alter procedure P_SELECTDATES_DEV (IDDEV integer, DATA_OD date, DATA_DO date) as begin "
        "insert into CALL_LOG values (gen_id(GEN_CALL_LOG, 1), 'P_SELECTDATES_DEV', :DATA_OD, "
        ":DATA_DO, :IDDEV); "
        "update WYNIKI W set W.REZI1 = 1 where W.DATACZAS >= :DATA_OD and W.DATACZAS < :DATA_DO "
        "and exists (select 1 from OBIEKTY O where O.IDOB = W.IDOB and O.IDDEV = :IDDEV); "
        "update OBIEKTY O set O.REZI2 = 1 where O.IDDEV = :IDDEV and exists (select 1 from "
        "WYNIKI W where W.IDOB = O.IDOB and W.DATACZAS >= :DATA_OD and W.DATACZAS < :DATA_DO); "
        "end"));
}

QStringList GridsDatabase::loggedCalls()
{
    QStringList calls;
    const ResultSet r =
        data.FDConnection1.run(QStringLiteral("select NAME, A, B, C from CALL_LOG order by N"));
    // C is appended only when not null, so P_SELECT_WYNIKI, which logs null there, gives three
    // fields.
    for (const auto &row : r.rows)
        calls << row[0].toString() + QLatin1Char(':') + row[1].toString() + QLatin1Char(':') +
                     row[2].toString() +
                     (row[3].isNull() ? QString() : QLatin1Char(':') + row[3].toString());
    return calls;
}

void GridsDatabase::installRefusals()
{
    // The exception must exist before the triggers that raise it are created.
    exec(QStringLiteral("create exception E_REFUSED 'Refused by the engine'"));
    exec(QStringLiteral("create trigger T_REFUSE_DELETE for WYNIKI before delete as begin "
                        "if (old.DANE3 = 666) then exception E_REFUSED; end"));
    exec(QStringLiteral("create trigger T_REFUSE_CHANGE for OBIEKTY before update as begin "
                        "if (old.REZI1 = 99) then exception E_REFUSED; end"));
}

QDateTime at(int y, int m, int d, int h, int min, int s)
{
    // Times are built in UTC, so no local time-zone offset enters the values made here.
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

} // namespace hvq::test
