/*
 * Builds every data set and stored-procedure call on the one connection and gives each its SQL.
 * connect opens the connection and brings the schema up to date. The sample list FDQObiekty drives
 * the result list FDQWyniki: its after-scroll hook re-reads the results for the current sample's
 * IDOB. RefreshObiekty and RefreshWyniki remember each list's last sort clause, so an empty clause
 * re-reads a list in the same order. m_readingSamples silences the hook while the sample list is
 * re-read, so the results are read once, at the end.
 */
#include "DataModule.h"

#include "store/SampleStatistics.h"
#include "store/Schema.h"

namespace hvq
{

namespace
{
// The samples carry their statistics (see SampleStatistics.h). Unsorted,
// the list goes by key, the order the samples were stored in, as a plain
// read of the table does.
const QString kSamplesUnsorted = samplesWithStatisticsSql();
const QString kSamplesInStoringOrder = kSamplesUnsorted + QStringLiteral(" order by IDOB");
// :IDobj is bound by RefreshWyniki to the current sample's IDOB.
const QString kResultsUnsorted = QStringLiteral("select * from WYNIKI where IDOB = :IDobj");
} // namespace

// Each data set is given its table, key field and required columns; open checks those columns and
// their types. The frx data sets read the same tables as the main lists, but with their own
// filters and order.
DataModule::DataModule()
    : FDTableKonfig(FDConnection1, QStringLiteral("FDTableKonfig"), QStringLiteral("KONFIGURACJA"),
                    QStringLiteral("IDD"), schema::konfiguracjaColumns()),
      FDTableDevices(FDConnection1, QStringLiteral("FDTableDevices"), QStringLiteral("KRVDEVICES"),
                     QStringLiteral("IDDEV"), schema::krvdevicesColumns()),
      FDQObiekty(FDConnection1, QStringLiteral("FDQObiekty"), QStringLiteral("OBIEKTY"),
                 QStringLiteral("IDOB"), schema::obiektyColumns()),
      FDQWyniki(FDConnection1, QStringLiteral("FDQWyniki"), QStringLiteral("WYNIKI"),
                QStringLiteral("IDWYN"), schema::wynikiColumns()),
      FDQfrxObiekty(FDConnection1, QStringLiteral("FDQfrxObiekty"), QStringLiteral("OBIEKTY"),
                    QStringLiteral("IDOB"), schema::obiektyColumns()),
      FDQfrxWyniki(FDConnection1, QStringLiteral("FDQfrxWyniki"), QStringLiteral("WYNIKI"),
                   QStringLiteral("IDWYN"), schema::wynikiColumns()),
      FDSP_AddObiekt(FDConnection1, QStringLiteral("P_UPDATEOBIEKT"),
                     {"IDDEV", "IDO_INDEV", "NAZWA_DEV", "NAZWA_LONG", "OPIS", "REZI1"},
                     QStringLiteral("IDOBJ")),
      FDSP_AddWynik(FDConnection1, QStringLiteral("P_WYNIKI_UI"),
                    {"IDOB", "DATACZAS", "DANE1", "DANE2", "DANE3", "DANE5", "REZI1", "REZC",
                     "FLAGI", "REZI2"}),
      FDSP_SelectWyn(FDConnection1, QStringLiteral("P_SELECT_WYNIKI"), {"IDDX", "SELE"}),
      FDSP_Markdate(FDConnection1, QStringLiteral("P_SELECTDATES"), {"DATA_OD", "DATA_DO"}),
      FDSP_MarkdateDev(FDConnection1, QStringLiteral("P_SELECTDATES_DEV"),
                       {"IDDEV", "DATA_OD", "DATA_DO"})
{
    FDTableKonfig.setSql(QStringLiteral("select * from KONFIGURACJA order by IDD"));
    FDTableDevices.setSql(QStringLiteral("select * from KRVDEVICES order by IDDEV"));
    FDQObiekty.setSql(kSamplesInStoringOrder);
    FDQWyniki.setSql(kResultsUnsorted);
    FDQfrxObiekty.setSql(QStringLiteral("select * from OBIEKTY \n"
                                        "where IDDEV = :IDdev and REZI2 = 1\n"
                                        "order by REZI1, NAZWA_LONG"));
    FDQfrxWyniki.setSql(QStringLiteral("select * from WYNIKI \n"
                                       "where IDOB = :IDobj and REZI1 = 1\n"
                                       "order by DATACZAS"));
    // The hook is set in the constructor, so every later scroll of the sample list, including the
    // first row after an open, re-reads the results.
    FDQObiekty.setAfterScroll([this] { FDQObiektyAfterScroll(); });
}

// If the schema step throws, the connection is closed before rethrowing, so a failed or refused
// upgrade never leaves it open.
void DataModule::connect(const ConnectionSettings &settings)
{
    FDConnection1.open(settings);
    try {
        m_schemaUpgrade = bringSchemaUpToDate(FDConnection1);
    } catch (...) {
        FDConnection1.close();
        throw;
    }
}

void DataModule::connect(const QString &location, const QString &engineLibrary)
{
    ConnectionSettings settings;
    settings.location = location;
    settings.engineLibrary = engineLibrary;
    connect(settings);
}

QString DataModule::schemaUpgradeNote() const
{
    return upgradeNote(m_schemaUpgrade, FDConnection1.location());
}

// open makes row 0 current, so when locate finds no matching row the first row by key stays
// selected.
void DataModule::openTables()
{
    FDTableKonfig.open();
    FDTableDevices.open();
    FDTableDevices.locate(QStringLiteral("IDDEV"), schema::deviceId);
}

int DataModule::selectedDeviceId() const
{
    return FDTableDevices.intValue(QStringLiteral("IDDEV"));
}

// When `deviceId` is missing, the earlier row is located again: with 5 selected and 9 asked for, 5
// stays. If that row has also vanished, open's first row remains selected.
bool DataModule::selectDevice(int deviceId)
{
    const int before = selectedDeviceId();
    FDTableDevices.close();
    FDTableDevices.open();
    if (FDTableDevices.locate(QStringLiteral("IDDEV"), deviceId))
        return true;
    FDTableDevices.locate(QStringLiteral("IDDEV"), before);
    return false;
}

void DataModule::FDQObiektyAfterScroll()
{
    // While the sample list itself is being re-read, its refresh reads the
    // results once at the end.
    if (!m_readingSamples)
        RefreshWyniki(QString());
}

// A clause such as "NAZWA_LONG desc" becomes "order by NAZWA_LONG desc, IDOB", so samples with
// equal sort values keep their storing order. The clause is remembered only after open succeeds,
// and the flag is reset on failure so later scrolls still refresh the results.
void DataModule::RefreshObiekty(const QString &clause)
{
    // Results another program added are counted into the statistics first,
    // which the list then reads by key; within a transaction, or when it
    // cannot, the list computes those samples instead.
    if (FDConnection1.isOpen() && !FDConnection1.inTransaction())
        foldSampleStatistics(FDConnection1);
    FDQObiekty.close();
    const QString effective = clause.isEmpty() ? m_lastSortString.samples : clause;
    FDQObiekty.setSql(effective.isEmpty() ? kSamplesInStoringOrder
                                          : kSamplesUnsorted + QStringLiteral(" order by ") +
                                                effective + QStringLiteral(", IDOB"));
    FDQObiekty.setParam(QStringLiteral("IDdev"), selectedDeviceId());
    m_readingSamples = true;
    try {
        FDQObiekty.open();
    } catch (...) {
        m_readingSamples = false;
        throw;
    }
    m_readingSamples = false;
    m_lastSortString.samples = effective;
    RefreshWyniki(QString());
}

// When the sample list has no current sample, intValue gives 0 and that is what gets bound. As
// with the samples, the sort clause is remembered only after a successful open.
void DataModule::RefreshWyniki(const QString &clause)
{
    FDQWyniki.close();
    const QString effective = clause.isEmpty() ? m_lastSortString.results : clause;
    FDQWyniki.setSql(effective.isEmpty()
                         ? kResultsUnsorted
                         : kResultsUnsorted + QStringLiteral(" order by ") + effective);
    FDQWyniki.setParam(QStringLiteral("IDobj"), FDQObiekty.intValue(QStringLiteral("IDOB")));
    FDQWyniki.open();
    m_lastSortString.results = effective;
}

} // namespace hvq
