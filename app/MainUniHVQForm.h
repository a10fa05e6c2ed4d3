#pragma once

#include "store/SpeciesTable.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui
{
class MainUniHVQForm;
}

namespace hvq
{

class DataModule;

// What the program entry passes; tests replace folders and the error box.
struct MainWindowOptions {
    QString programPath;                            // empty: the executable's folder
    QString settingsFile;                           // empty: FormStorage::defaultFile()
    std::function<void(const QString &)> showError; // empty: standard error box
};

// The steps of the start-up sequence, in their order.
enum class StartupStep {
    None = 0,
    ProgramPath,
    Database,
    Link,
    MeterFlag,
    Species,
    Tables,
    Lists,
    Language,
    Office,
};

// The main window: header with the meter's identity, the action buttons and
// the language selector; below it the sample and result grids. It owns the
// data objects and runs the start-up sequence when first shown.
class TMainUniHVQForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainUniHVQForm(MainWindowOptions options = {}, QWidget *parent = nullptr);
    ~TMainUniHVQForm() override;

    Ui::MainUniHVQForm &form() { return *ui; }

    const QString &ProgramPath() const { return m_programPath; }
    bool FlagaJest = false;
    bool IsExcelExport = false;
    bool IsOpenOffExport = false;

    // Null until the database step has run.
    DataModule *data() const { return m_data.get(); }
    const SpeciesTable &species() const { return m_species; }
    StartupStep lastCompletedStep() const { return m_lastStep; }

    void RefreshObiekty(const QString &clause);
    void RefreshWyniki(const QString &clause);

    // Blanks the meter header while no meter is flagged present (every 3 s).
    void Timer1Timer();

    // Shows a text in the standard error message box.
    void showError(const QString &text) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void FormResize();
    void FormClose();
    void runStartup();
    void restoreSettings();
    void saveSettings() const;
    void loadPictures();
    // True when start-up got past `step`; otherwise says why not and false.
    bool requireStarted(StartupStep step) const;

    std::unique_ptr<Ui::MainUniHVQForm> ui;
    MainWindowOptions m_options;
    QString m_programPath;
    std::unique_ptr<DataModule> m_data;
    SpeciesTable m_species;
    StartupStep m_lastStep = StartupStep::None;
    bool m_shown = false;
    QTimer Timer1;
};

} // namespace hvq
