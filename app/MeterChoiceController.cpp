/*
 * Turns the window's meter actions into data-module selections and keeps the meter selector in
 * step with the database. Each action selects a device row, then fill() rereads the device rows
 * and hands them to the selector with the data module's selected row chosen. Errors thrown as
 * hvq::Error are shown in the window's error box, not passed on.
 */
#include "app/MeterChoiceController.h"

#include "app/MainUniHVQForm.h"
#include "platform/Error.h"
#include "store/DataModule.h"
#include "store/MeterDevices.h"

#include <QLineEdit>
#include <QToolButton>

namespace hvq
{

void MeterChoiceController::selectRemembered(const QString &serial)
{
    DataModule &data = m_window.data();
    data.selectDevice(deviceRowForExport(data.FDConnection1, QString(), serial));
    fill();
}

void MeterChoiceController::fill()
{
    DataModule &data = m_window.data();
    m_window.meterSelector().setDevices(meterDevices(data.FDConnection1), data.selectedDeviceId());
}

bool MeterChoiceController::select(int deviceId)
{
    try {
        // A false return means the row is gone; it becomes an Error so that one catch shows it.
        if (!m_window.data().selectDevice(deviceId))
            throw Error(TMainUniHVQForm::tr("The meter of device row %1 is no longer in the "
                                            "database.")
                            .arg(deviceId));
        m_window.RefreshObiekty(QString());
        fill();
        return true;
    } catch (const Error &e) {
        // fill() runs on failure too, so the selector goes back to the data module's selected row
        // instead of the one the user picked.
        fill();
        m_window.showError(e.text());
        return false;
    }
}

void MeterChoiceController::showDownloaded(int deviceId)
{
    try {
        // 0, meaning no row was chosen, leaves the current selection; the list is refreshed either
        // way.
        if (deviceId > 0)
            m_window.data().selectDevice(deviceId);
        fill();
    } catch (const Error &e) {
        m_window.showError(e.text());
    }
}

void MeterChoiceController::name(int deviceId)
{
    MeterSelector &selector = m_window.meterSelector();
    TFormEditName &dialog = m_window.FormEditName();
    QWidget *button = selector.nameButton();
    dialog.move(button->mapToGlobal(QPoint(0, button->height())));
    QLineEdit *edit = dialog.Edit1();
    // The dialog is the sample name's too, which may be longer.
    const int sampleNameLength = edit->maxLength();
    // The meter name's limit holds only while the dialog runs. The sample name's limit is restored
    // before the early return on cancel.
    edit->setMaxLength(kMeterNameLength);
    edit->setText(selector.selectedName());
    // 1 is QDialog::Accepted.
    const bool accepted = dialog.exec() == 1;
    const QString name = edit->text();
    edit->setMaxLength(sampleNameLength);
    if (!accepted)
        return;
    try {
        nameMeterDevice(m_window.data().FDConnection1, deviceId, name);
    } catch (const Error &e) {
        m_window.showError(e.text());
    }
    // Runs after a failed store as well, so the list shows the names the database really holds.
    fill();
}

} // namespace hvq
