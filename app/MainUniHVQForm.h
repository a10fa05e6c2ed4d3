#pragma once

#include "app/DownloadController.h"
#include "app/MeterSelector.h"
#include "app/ProgramSession.h"
#include "output/ExportFormats.h"
#include "output/ResultsTableDialog.h"
#include "output/SaveDialog.h"
#include "output/TWykresForm.h"
#include "platform/lang/DesignedLexicon.h"
#include "platform/lang/LangFlagsCombo.h"
#include "platform/lang/LangManClient.h"
#include "platform/lang/LangManEngine.h"
#include "platform/lang/QtTranslation.h"
#include "store/Database.h"
#include "store/HistoryImport.h"
#include "store/SpeciesNames.h"
#include "store/SpeciesTable.h"
#include "ui/dialogs/TFormEditName.h"
#include "ui/dialogs/TFormKontakt.h"
#include "ui/dialogs/TInfoForm.h"
#include "ui/dialogs/TProgresForm.h"
#include "ui/dialogs/TPytForm.h"
#include "ui/grids/GridsController.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
namespace Ui
{
class MainUniHVQForm;
}

namespace hvq
{

class Clock;
class DataModule;
class MeasurementReport;
class MeterSession;
namespace report
{
struct PageItem;
}
class ReportExports;
class ExportController;
class ChartController;
class MeterChoiceController;
class WindowMessages;
class HeaderLayout;

// What the program entry passes; tests replace the settings file, the error
// box, the clock and the save dialogs. The program folder and the database
// come from the program session.
struct MainWindowOptions {
    QString settingsFile;                           // empty: FormStorage::defaultFile()
    std::function<void(const QString &)> showError; // empty: standard error box
    Clock *clock = nullptr;                         // null: the system's clock
    SaveDialog::Runner runSaveDialog;               // empty: the dialog's exec()
};

// The main window: header with the meter's identity, the action buttons and
// the language selector; below it the sample and result grids. It works
// with the program session's objects (data, species, meter session), which
// outlive it, owns the localization pieces and the dialog windows, and runs
// the start-up sequence when first shown.
class TMainUniHVQForm : public QWidget
{
    Q_OBJECT
    friend class DownloadController;
    friend class ExportController;

public:
    explicit TMainUniHVQForm(ProgramSession &session, MainWindowOptions options = {},
                             QWidget *parent = nullptr);
    ~TMainUniHVQForm() override;

    Ui::MainUniHVQForm &form() { return *ui; }

    const QString &ProgramPath() const { return m_session.programPath(); }
    bool FlagaJest = false;
    bool IsExcelExport = false;
    bool IsOpenOffExport = false;

    DataModule &data() const;
    const SpeciesTable &species() const;
    StartupStep lastCompletedStep() const { return m_lastStep; }
    // Null before the link step of the start-up has run and after closing.
    MeterSession *meter() const;

    LangManEngine &LangManEngine1() const { return *m_langEngine; }
    LangFlagsCombo &LangFlagsCombo1() const { return *m_langCombo; }
    const DesignedLexicon &DesignedLexicon1() const { return *m_lexicon; }
    const QtTranslation &qtTranslation() const { return *m_qtTranslation; }
    GridsController &grids() const { return *m_grids; }
    MeterSelector &meterSelector() const { return *m_meterSelector; }
    // Shows the samples of another device row (the meter selector's choice);
    // false, with an error shown, when it cannot be read.
    bool selectMeter(int deviceId);
    // Asks for the name of the meter of a device row and stores it.
    void nameMeter(int deviceId);
    // After a download: selects the device row it stored under (0: none
    // chosen) and lists the meters again; the lists are re-read by the caller.
    void showDownloadedMeter(int deviceId);
    TProgresForm &ProgresForm() const { return *m_progress; }
    TInfoForm &InfoForm() const { return *m_info; }
    TPytForm &PytForm() const { return *m_pyt; }
    TFormEditName &FormEditName() const { return *m_editName; }
    TFormKontakt &FormKontakt() const { return *m_kontakt; }
    TWykresForm &WykresForm() const { return *m_wykres; }

    // Language number of the selector's current position.
    int GetActLangNbr() const;
    // Species names of the samples in the current language.
    SpeciesNamer speciesNamer() const;
    void RefreshObiekty(const QString &clause);
    void RefreshWyniki(const QString &clause);

    // START: finds the meter and imports its history beside the window
    // (see DownloadController); returns at once.
    void ButtonConnectClick();
    DownloadController &download() const { return *m_download; }
    // Every action that reads or changes the data or the link: START, the
    // report, the exports, the chart, marking, naming, deleting, the date
    // marking, the language and the grids.
    void setDataActionsEnabled(bool enabled);
    // The system asks the program to end (a termination signal): close as
    // the user would; a download stops at once, or at its next record while
    // storing, keeping what it stored.
    void requestStop();
    // The user chose a language; false when the choice could not be stored.
    bool LangFlagsCombo1ChangeLanguage();
    // Blanks the meter header while no meter is flagged present (every 3 s).
    void Timer1Timer();
    void BitBtn1Click();
    void btnSelectDateClick();
    // "Chart": the current sample's marked results in the chart window.
    void actChartExecute();
    // "Report": prepares the measurement report afresh and shows it in the
    // modal preview; returns when the preview is closed.
    void btnRaportClick();
    MeasurementReport &measurementReport() const { return *m_report; }
    // "Print chart" and "Export to picture" of the chart window: loads the
    // chart template into the report object, prepares it (the before-print
    // event draws the chart), then prints it through the print dialog or
    // saves it as JPEG pictures under the chart window's picture file.
    // Errors go to the standard error box; the chart window stays open.
    void PrintChart(bool ToJPG);
    // Before-print event of the report object: the chart window's chart, as
    // it is shown, into the object "PictureChart" at the object's size.
    void frxReport1BeforePrint(report::PageItem &item) const;
    // The printer chart printing uses; it keeps the user's choices.
    QPrinter &chartPrinter();
    // "Export to PDF": the whole report to a PDF file chosen in dlgSavePDF.
    void btnExportPDFClick();
    // "Export data": the report's data rows to an XLS, ODS or text file
    // chosen in dlgSaveExport, with the checks for marked samples and the
    // spreadsheet programs.
    void btnExportXLSClick();
    ReportExports &exports() const { return *m_exports; }
    // "Export results table…": one row per result (the marked results of the
    // marked samples, or every result; of the selected meter, or of every
    // meter) as CSV or XLSX, in a file chosen in dlgSaveTable; "No objects
    // to report" when there is none.
    void actExportTableExecute();
    ResultsTableDialog dlgSaveTable;
    SaveDialog dlgSavePDF{QStringLiteral("dlgSavePDF"), saveDialogFilter(ExportContent::Report)};
    SaveDialog dlgSaveExport{QStringLiteral("dlgSaveExport"),
                             saveDialogFilter(ExportContent::ReportData)};

    // Shows a text in the standard error message box.
    void showError(const QString &text) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createDialogs();
    void createLanguagePieces();
    void connectActions();
    // Names in the confirmation window what its message `message` deletes.
    void describeDeletion(int message);
    void setKeyboardOrder();
    // The header's placement by width and the smallest size of the window.
    void createSizeLimits();
    // Narrows the sample grid's columns, in their proportions, until all of
    // them show in the grid's width.
    void fitSampleColumns();
    void FormShow();
    void FormResize();
    void FormClose();
    void runStartup();
    // The download the close waited for has ended: close now.
    void downloadEndedWhileClosing();
    QString message(const char *key) const;
    ImportTexts importTexts() const;
    void restoreLanguage();
    void raiseBanner(int languageNumber);
    // Month names of the pickers and the grids, and the grids' species
    // names, in the current language.
    void applyLanguageToDates();
    void restoreSettings();
    void saveSettings() const;
    void loadPictures();
    void showIdentity(const QByteArray &serial, const QByteArray &firmware);
    Clock &clock() const;
    // True when start-up got past `step`; otherwise says why not and false.
    bool requireStarted(StartupStep step) const;

    std::unique_ptr<Ui::MainUniHVQForm> ui;
    MainWindowOptions m_options;
    ProgramSession &m_session;
    DataModule &m_data;
    std::unique_ptr<MeasurementReport> m_report;
    std::unique_ptr<ReportExports> m_exports;
    std::unique_ptr<ExportController> m_exportWork;
    std::unique_ptr<ChartController> m_chartWork;
    std::unique_ptr<MeterChoiceController> m_meterChoice;
    StartupStep m_lastStep = StartupStep::None;
    bool m_shown = false;
    // A close waited for a download that did not end in time: the window
    // is hidden, its settings written, and it closes when the download ends.
    bool m_closeWhenDownloadEnds = false;
    bool m_settingsSaved = false;
    std::unique_ptr<WindowMessages> m_texts; // the window's own messages
    // Another program holds the database: this one only tells so and ends,
    // leaving the settings file to the program that is running.
    bool m_endingUnstarted = false;
    std::unique_ptr<HeaderLayout> m_header;
    // A stored size that did not fit the screen, and the size it was fitted
    // to: while the window keeps the fitted size, the stored one is saved.
    std::optional<QSize> m_userSize;
    QSize m_fittedSize;
    QTimer Timer1;
    // Owned through Qt parents (this window).
    QPointer<LangManEngine> m_langEngine;
    QPointer<LangFlagsCombo> m_langCombo;
    QPointer<LangManClient> m_langClient;
    QPointer<DesignedLexicon> m_lexicon;
    QPointer<QtTranslation> m_qtTranslation;
    QPointer<GridsController> m_grids;
    QPointer<MeterSelector> m_meterSelector;
    QString m_rememberedMeter; // serial number from the settings file
    QPointer<TFormEditName> m_editName;
    QPointer<TWykresForm> m_wykres;
    QPointer<TProgresForm> m_progress;
    QPointer<TPytForm> m_pyt;
    QPointer<TInfoForm> m_info;
    QPointer<TFormKontakt> m_kontakt;
    QPointer<DownloadController> m_download;
};

} // namespace hvq
