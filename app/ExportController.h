#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace hvq
{

class TMainUniHVQForm;

// The export buttons' work: asks for the file in the window's save dialogs
// and writes the report, its data or the results table, with the window's
// progress window and its messages for what could not be written.
class ExportController
{
public:
    explicit ExportController(TMainUniHVQForm &window) : m_window(window) {}

    // The whole report as PDF.
    void exportReport();
    // The report's data rows as XLS, ODS or text, with the checks for marked
    // samples and the spreadsheet programs.
    void exportData();
    // One row per result as CSV or XLSX; "No objects to report" when there
    // is none.
    void exportResultsTable();

private:
    // Runs an export step; its error as the standard error box shows it (a
    // file that cannot be written with its name and reason), if any.
    std::optional<QString> run(const std::function<void()> &step) const;

    TMainUniHVQForm &m_window;
};

} // namespace hvq
