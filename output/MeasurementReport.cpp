/*
 * Wires the measurement report to the data module. It sets up two data sources over the sample and
 * result queries, reopens the result query for each sample the report moves to, and computes a
 * species-name field. loadAndPrepare runs the whole sequence inside one read transaction: open the
 * samples, open the first sample's results, set the date names, load the language's template, then
 * prepare the pages.
 */
#include "MeasurementReport.h"

#include "platform/lang/LanguageNumber.h"
#include "store/DataModule.h"
#include "store/SpeciesNames.h"
#include "store/Transaction.h"

namespace hvq
{

QString reportTemplateName(int languageNumber)
{
    return QStringLiteral("KorvHVQrep_%1.fr3").arg(languageIsoCode(languageNumber));
}

MeasurementReport::MeasurementReport(DataModule &data, QString programPath,
                                     std::function<int()> languageNumber)
    : frxDBObiekty(QStringLiteral("frxDBObiekty"), data.FDQfrxObiekty),
      frxDBWyniki(QStringLiteral("frxDBWyniki"), data.FDQfrxWyniki), m_data(data),
      m_programPath(std::move(programPath)), m_languageNumber(std::move(languageNumber))
{
    // Without this hook the result query would keep the first sample's results for every sample.
    frxDBObiekty.setOnNext([this] { frxDBObiektyNext(); });
    frxReport1.addDataSource(frxDBObiekty);
    frxReport1.addDataSource(frxDBWyniki);
    frxDBObiekty.setFieldText(QStringLiteral("NAZWA_LONG"), [this](const DataSet &samples) {
        return sampleSpeciesName(samples, samples.currentRow(), m_speciesName);
    });
}

QString MeasurementReport::templatePath() const
{
    // The template name is appended with no separator, so the program path must end with one.
    return m_programPath + reportTemplateName(m_languageNumber());
}

void MeasurementReport::LoadLanguageReport()
{
    m_data.FDQfrxObiekty.close();
    m_data.FDQfrxObiekty.setParam(QStringLiteral("IDdev"), m_data.selectedDeviceId());
    m_data.FDQfrxObiekty.open();
    // Opening the samples does not fire the next-record hook, so the first sample's results are
    // opened here by hand.
    frxDBObiektyNext();
    frxReport1.setDateNames(QLocale(languageIsoCode(m_languageNumber())));
    frxReport1.loadFromFile(templatePath());
}

void MeasurementReport::frxDBObiektyNext()
{
    m_data.FDQfrxWyniki.close();
    m_data.FDQfrxWyniki.setParam(QStringLiteral("IDobj"),
                                 m_data.FDQfrxObiekty.intValue(QStringLiteral("IDOB")));
    m_data.FDQfrxWyniki.open();
}

const report::PreparedReport &MeasurementReport::loadAndPrepare()
{
    // All reads in one transaction: one snapshot for the whole report, and
    // one commit instead of one for every sample's result query, each of
    // which waits on the disk with forced writes.
    Transaction reading(m_data.FDConnection1);
    LoadLanguageReport();
    frxReport1.prepareReport();
    reading.commit();
    return frxReport1.preparedReport();
}

} // namespace hvq
