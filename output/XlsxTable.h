#pragma once

#include "output/ResultsTable.h"

#include <QString>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace hvq
{

// The results table as an XLSX workbook for spreadsheet users: a sheet of
// results and a sheet of samples, with translated names and headings,
// number cells whose formats show one decimal and the unit, real date-time
// cells, the heading row frozen, an autofilter over the table and column
// widths fitted to their contents. Rows go to disk as they come (the
// writer's constant-memory mode), so tables of any length fit in memory.
//
// The workbook is written to a temporary file beside the target, made
// durable and renamed into place at commit(): a failure leaves the old file
// whole. Every failure throws FileWriteError naming the file and the reason.
class XlsxTable
{
public:
    XlsxTable(const QString &fileName, const ResultsTableTexts &texts);
    ~XlsxTable();
    XlsxTable(const XlsxTable &) = delete;
    XlsxTable &operator=(const XlsxTable &) = delete;

    // Rows of the results sheet, and of the samples sheet, in order.
    void addResult(const ResultsTableRow &row);
    void addSample(const SampleSummary &sample);
    void commit();

    // Number formats of the cells.
    static inline const char *const kMoistureFormat = "0.0\" %\"";
    static inline const char *const kTemperatureFormat = "0.0\" \xC2\xB0"
                                                         "C\"";
    static inline const char *const kTimeFormat = "dd.mm.yyyy hh:mm";

private:
    struct Sheet {
        lxw_worksheet *sheet = nullptr;
        int rows = 0;        // rows written, the heading included
        QVector<int> widths; // characters of the widest cell per column
    };
    void begin(const ResultsTableTexts &texts);
    void check(int error, const char *what) const;
    [[noreturn]] void fail(const QString &reason) const;
    void heading(Sheet &sheet, const QStringList &titles);
    void text(Sheet &sheet, int column, const QString &value);
    void integer(Sheet &sheet, int column, qint64 value);
    void decimal(Sheet &sheet, int column, const std::optional<double> &value, lxw_format *format,
                 int unitWidth);
    void time(Sheet &sheet, int column, const QDateTime &value);
    void finishSheet(Sheet &sheet);
    void discard() noexcept;

    QString m_fileName;
    QString m_temporary;
    lxw_workbook *m_workbook = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_moisture = nullptr;
    lxw_format *m_temperature = nullptr;
    lxw_format *m_time = nullptr;
    Sheet m_results;
    Sheet m_samples;
};

} // namespace hvq
