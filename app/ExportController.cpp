/*
 * Carries out the main window's three export actions; each first asks its save dialog and does
 * nothing when that is cancelled. The write itself goes through run(), which turns each caught
 * exception type into the text to show, so an action can hide its progress window before showing
 * the error. exportData takes the file type from the dialog's filter index. Only for XLS does it
 * pass a runner that performs the spreadsheet program's conversion through runBesideTheWindow,
 * with Cancel. exportResultsTable counts the meters first to decide whether the dialog offers all
 * of them, and reports no objects when no row was written.
 */
#include "app/ExportController.h"

#include "app/BesideTheWindow.h"
#include "app/MainUniHVQForm.h"
#include "app/ProgramSession.h"
#include "output/ExportFormats.h"
#include "output/ReportExports.h"
#include "output/ResultsTableExport.h"
#include "platform/Error.h"
#include "platform/ExportFile.h"
#include "platform/TerminationSignals.h"
#include "store/DataModule.h"
#include "store/MeterDevices.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>

namespace hvq
{

namespace
{

// The designed lexicon's message numbers.
constexpr int kLexiconNoExcel = 0;
constexpr int kLexiconNoCalc = 1;
constexpr int kLexiconNoObjects = 9;

void letEventsRun()
{
    // Lets the just-shown progress window paint before the export keeps this thread busy.
    QCoreApplication::processEvents();
}

} // namespace

// Handlers are tried in order, so the specific WorkStopped and FileWriteError come before Error;
// an exception of any other type leaves this function.
std::optional<QString> ExportController::run(const std::function<void()> &step) const
{
    try {
        step();
        return std::nullopt;
    } catch (const WorkStopped &) {
        return std::nullopt; // the program is ending: the old file is kept, nothing to say
    } catch (const FileWriteError &e) {
        // The file's name and reason are put into the localised msgFileNotWritten text.
        return e.message(m_window.message("msgFileNotWritten.text"));
    } catch (const Error &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

void ExportController::exportReport()
{
    TMainUniHVQForm &w = m_window;
    const std::optional<SaveChoice> choice = w.dlgSavePDF.execute(&w, w.m_options.runSaveDialog);
    if (!choice)
        return;
    w.m_progress->ProgressStart();
    w.m_progress->show();
    letEventsRun();
    std::optional<QString> error;
    {
        // The wait cursor's scope ends before the progress window is hidden and any error is
        // shown, so the error box gets the normal pointer.
        const WaitCursor busy;
        error = run([&] {
            w.m_exports->exportPdf(choice->fileName);
            w.m_progress->ProgressBar1()->setValue(100);
        });
    }
    w.m_progress->hide();
    if (error)
        w.showError(*error);
}

void ExportController::exportData()
{
    TMainUniHVQForm &w = m_window;
    const std::optional<SaveChoice> choice = w.dlgSaveExport.execute(&w, w.m_options.runSaveDialog);
    if (!choice)
        return;
    const QVector<const ExportFormat *> types = saveDialogFormats(ExportContent::ReportData);
    const DataFileType type =
        types.value(std::clamp<int>(choice->type, 0, int(types.size()) - 1))->dataType;
    // The spreadsheet program takes a moment: the progress window says so.
    const bool progress = type == DataFileType::Xls && w.IsExcelExport;
    if (progress) {
        w.m_progress->ProgressStart();
        w.m_progress->show();
        letEventsRun();
    }
    DataExportOutcome outcome = DataExportOutcome::Written;
    // The spreadsheet program's conversion (up to its time limit) runs
    // beside the window, with Cancel; a cancelled one keeps the old file.
    const ReportExports::WriteRunner besideTheWindow = [&w](const std::function<void()> &write) {
        runBesideTheWindow(*w.m_progress, write, [&w] { w.m_exports->cancelConversion(); });
    };
    const std::optional<QString> error = run([&] {
        outcome = w.m_exports->exportData(
            type, choice->fileName, {w.IsExcelExport, w.IsOpenOffExport},
            type == DataFileType::Xls ? besideTheWindow : ReportExports::WriteRunner());
    });
    if (progress)
        w.m_progress->hide();
    if (error) {
        w.showError(*error);
        return;
    }
    // outcome is read only when run() gave no error; the non-written outcomes are told as
    // information, not as errors.
    switch (outcome) {
    case DataExportOutcome::Written:
        break;
    case DataExportOutcome::NoObjects:
        w.m_info->DlgShow(w.m_lexicon->item(kLexiconNoObjects));
        break;
    case DataExportOutcome::NoExcel:
        w.m_info->DlgShow(w.m_lexicon->item(kLexiconNoExcel));
        break;
    case DataExportOutcome::NoCalc:
        w.m_info->DlgShow(w.m_lexicon->item(kLexiconNoCalc));
        break;
    }
}

void ExportController::exportResultsTable()
{
    TMainUniHVQForm &w = m_window;
    const ResultsTableDialog::Texts texts{
        w.message("msgTableCsv.text"), w.message("msgTableXlsx.text"),
        w.message("msgTableAllResults.text"), w.message("msgTableAllMeters.text")};
    // Asked afresh: on a shared database another station may have added a meter.
    bool severalMeters = false;
    try {
        // A failing meter query shows the error, and the save dialog never opens.
        severalMeters = meterDevices(w.m_data.FDConnection1).size() > 1;
    } catch (const Error &e) {
        w.showError(e.text());
        return;
    }
    const std::optional<ResultsTableChoice> choice =
        w.dlgSaveTable.execute(&w, texts, severalMeters, w.m_options.runSaveDialog);
    if (!choice)
        return;
    ResultsTableRequest request;
    request.format = choice->format;
    request.selection = choice->selection;
    request.fileName = choice->fileName;
    request.texts = ResultsTableTexts::of(*w.m_langEngine);
    const int language = w.GetActLangNbr();
    // language is captured by value, so names stay in the language current when the export began.
    request.speciesNames = [&w, language](int code) { return w.species().lookup(code, language); };
    // Long tables take a moment: the window keeps drawing, input waits.
    request.progress = [](qint64) {
        // The row count is ignored; the callback only lets the window repaint while user input is
        // held back.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    w.m_progress->ProgressStart();
    w.m_progress->show();
    letEventsRun();
    qint64 rows = 0;
    std::optional<QString> error;
    {
        const WaitCursor busy;
        error = run([&] {
            rows = hvq::exportResultsTable(
                w.m_data.FDConnection1,
                choice->allMeters ? kAllMeters : MeterScope(w.m_data.selectedDeviceId()), request);
        });
    }
    w.m_progress->hide();
    if (error)
        w.showError(*error);
    else if (rows == 0)
        w.m_info->DlgShow(w.m_lexicon->item(kLexiconNoObjects));
}

} // namespace hvq
