#pragma once

#include "ui/dialogs/FramedDialog.h"

#include <memory>

class QLabel;
class QProgressBar;
namespace Ui
{
class ProgresForm;
}

namespace hvq
{

class LangManEngine;

// The progress window of the import: four status labels at one place, of
// which the caller shows one at a time, and a bar from 0 to 100. Shown
// without blocking the main window and above it.
class TProgresForm : public FramedDialog
{
    Q_OBJECT
public:
    TProgresForm(LangManEngine &engine, QWidget *mainWindow);
    ~TProgresForm() override;

    // Hides every status label and puts the bar at 0.
    void ProgressStart();

    QLabel *LabSearch() const;
    QLabel *LabImport() const;
    QLabel *LabNodevice() const;
    QLabel *LabError() const;
    QProgressBar *ProgressBar1() const;

private:
    std::unique_ptr<Ui::ProgresForm> m_ui;
};

} // namespace hvq
