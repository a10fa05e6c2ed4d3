#pragma once

#include "ui/dialogs/FramedDialog.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
namespace Ui
{
class ProgresForm;
}

namespace hvq
{

class LangManEngine;

// The progress window of the import: four status labels at one place, of
// which the caller shows one at a time, a line with the count of records
// received or stored, a bar from 0 to 100 and Cancel. Shown without
// blocking the main window and above it. Cancel, Esc and a request to
// close the window only announce `cancelRequested`: the caller decides
// what ends and hides the window.
class TProgresForm : public FramedDialog
{
    Q_OBJECT
public:
    TProgresForm(LangManEngine &engine, QWidget *mainWindow);
    ~TProgresForm() override;

    // Hides every status label, empties the count line, puts the bar at 0
    // and disables Cancel.
    void ProgressStart();
    // The count line: records received so far and, when known, their rate.
    void showReceived(int records, double recordsPerSecond);
    // The count line while storing the records of a reply.
    void showStoring(int records);
    // Cancel is offered only while there is something to cancel.
    void setCancelEnabled(bool enabled);

    void reject() override;

    QLabel *LabSearch() const;
    QLabel *LabImport() const;
    QLabel *LabNodevice() const;
    QLabel *LabError() const;
    QProgressBar *ProgressBar1() const;
    QLabel *LabCount() const;
    QPushButton *btnCancel() const;

Q_SIGNALS:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::ProgresForm> m_ui;
    // Translated formats of the count line.
    QString m_receivedText;
    QString m_receivedRateText;
    QString m_storingText;
};

} // namespace hvq
