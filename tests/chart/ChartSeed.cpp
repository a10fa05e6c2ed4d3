/*
 * Seeds chart tests: seedSample creates a sample through the given Database with a stored
 * procedure and passes the key from the first column of its first returned row to seedResults.
 * seedResults sends one execute block through the only open Qt SQL connection, so every result is
 * written in a single statement.
 */
#include "ChartSeed.h"

#include "store/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace hvq::test
{

namespace
{

// Straight to the engine: the block's ":I" variable must not be taken for a
// named parameter by the driver's placeholder emulation.
void execDirect(const QString &sql)
{
    // With more or fewer than one open connection it would be unclear which database gets the
    // rows, so that case throws.
    const QStringList names = QSqlDatabase::connectionNames();
    if (names.size() != 1)
        throw std::runtime_error("seeding needs exactly one open connection");
    QSqlQuery query(QSqlDatabase::database(names.front()));
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

} // namespace

void seedResults(int sample, const QDateTime &first, int count, int stepMinutes, int mark)
{
    // Values are spliced in as text. For example, result 9 with a 1440-minute step lands 12960
    // minutes after first, with moisture 11 + 9 mod 7 = 13.
    execDirect(QStringLiteral(
                   "execute block as declare variable I integer = 0; begin "
                   "while (I < %1) do begin "
                   "insert into WYNIKI (IDWYN, IDOB, DATACZAS, DANE1, DANE2, DANE3, DANE5, REZI1, "
                   "FLAGI) values (gen_id(GEN_IDWYN, 1), %2, "
                   "dateadd(:I * %3 minute to timestamp '%4'), 11 + mod(:I, 7), 20.5, 0, 0, %5, "
                   "0); I = I + 1; end end")
                   .arg(count)
                   .arg(sample)
                   .arg(stepMinutes)
                   .arg(first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                   .arg(mark));
}

int seedSample(Database &db, int sampleNumber, const QString &name, const QString &species,
               const QDateTime &first, int count, int stepMinutes, int mark)
{
    const int sample =
        db.run(QStringLiteral("execute procedure P_UPDATEOBIEKT(22, 1, '', ?, ?, ?)"),
               {species, name, sampleNumber})
            .rows.front()
            .front()
            .toInt();
    seedResults(sample, first, count, stepMinutes, mark);
    return sample;
}

} // namespace hvq::test
