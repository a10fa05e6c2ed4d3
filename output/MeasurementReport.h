#pragma once

#include "output/DataSetSource.h"
#include "platform/report/Report.h"
#include "store/SpeciesNames.h"

#include <QString>
#include <functional>

namespace hvq
{

class DataModule;

// File name of the report template of a language number (0 English ...
// 6 Italian); numbers out of range give the English name.
QString reportTemplateName(int languageNumber);

// The measurement report's pieces: the report object shared by the report,
// the exports and chart printing, and its two data sources over the marked
// samples of the device row and the marked results of the current one.
// Owned by the main window (and by command-line tools) for the whole run.
class MeasurementReport
{
public:
    MeasurementReport(DataModule &data, QString programPath, std::function<int()> languageNumber);
    MeasurementReport(const MeasurementReport &) = delete;
    MeasurementReport &operator=(const MeasurementReport &) = delete;

    // Opens the marked samples of the device row with the marked results of
    // the first, then loads the current language's template. Throws
    // hvq::Error (database or file error); the report object is then empty.
    void LoadLanguageReport();
    // The next-record event of frxDBObiekty: re-opens the marked results for
    // the sample now current.
    void frxDBObiektyNext();
    // LoadLanguageReport, then prepare the pages afresh.
    const report::PreparedReport &loadAndPrepare();

    QString templatePath() const;

    // Names the samples' species in the report and its exports; unset, the
    // stored names stand.
    void setSpeciesNamer(SpeciesNamer namer) { m_speciesName = std::move(namer); }

    report::Report frxReport1;
    DataSetSource frxDBObiekty;
    DataSetSource frxDBWyniki;

private:
    DataModule &m_data;
    QString m_programPath;
    std::function<int()> m_languageNumber;
    SpeciesNamer m_speciesName;
};

} // namespace hvq
