#pragma once

#include "store/DataSet.h"
#include "store/Database.h"
#include "store/SchemaVersion.h"
#include "store/StoredProc.h"

namespace hvq
{

// The connection and every named query, table and procedure call of the
// program, with the statements they run. Owned by the main window (and by
// command-line tools) for the whole run.
class DataModule
{
public:
    DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    // Connects, then brings an older schema up to date (after a dated
    // backup) or refuses a newer one (see SchemaVersion.h). Throws Error.
    void connect(const ConnectionSettings &settings);
    // The same for a location with the default user.
    void connect(const QString &location, const QString &engineLibrary = QString());
    // What connect() did to the schema, and the note telling it (empty when
    // nothing was upgraded).
    const SchemaUpgrade &schemaUpgrade() const { return m_schemaUpgrade; }
    QString schemaUpgradeNote() const;
    // Opens the configuration table, then the device table, and selects the
    // device row (IDDEV 22); when that row is missing the first row by key
    // stays selected.
    void openTables();

    // IDDEV of the selected device row; 0 when the device table is empty.
    int selectedDeviceId() const;
    // Re-reads the device table (a download may have added a row) and
    // selects the row `deviceId`; false, with the selection unchanged when
    // it is still there, when no such row exists. The sample list is not
    // re-read here.
    bool selectDevice(int deviceId);

    // Re-read the sample list / the result list of the current sample. An
    // empty clause keeps the list's current sort.
    void RefreshObiekty(const QString &clause);
    void RefreshWyniki(const QString &clause);
    void FDQObiektyAfterScroll();

    struct SortClauses {
        QString samples;
        QString results;
    };
    const SortClauses &LastSortString() const { return m_lastSortString; }

    Database FDConnection1;
    DataSet FDTableKonfig;
    DataSet FDTableDevices;
    DataSet FDQObiekty;
    DataSet FDQWyniki;
    DataSet FDQfrxObiekty;
    DataSet FDQfrxWyniki;
    StoredProc FDSP_AddObiekt;
    StoredProc FDSP_AddWynik;
    StoredProc FDSP_SelectWyn;
    StoredProc FDSP_Markdate;    // every device row's results, as ever
    StoredProc FDSP_MarkdateDev; // the results of one device row's samples

private:
    SortClauses m_lastSortString;
    SchemaUpgrade m_schemaUpgrade;
    bool m_readingSamples = false;
};

} // namespace hvq
