#pragma once

#include "store/MeterDevices.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

namespace hvq
{

// The meter selector above the sample grid: a label "Meter", a list of the
// database's device rows (serial number and the user's name) and a button
// to name the meter shown. Choosing a row emits meterChosen; filling the
// list does not.
class MeterSelector : public QWidget
{
    Q_OBJECT
public:
    explicit MeterSelector(QWidget *parent = nullptr);

    // Lists the rows and shows `selectedId`.
    void setDevices(const QVector<MeterDevice> &devices, int selectedId);
    // IDDEV of the row shown; 0 when the list is empty.
    int selectedDeviceId() const;
    // Serial number of the row shown; empty for a row without one.
    QString selectedSerial() const;
    // The name the user gave the row shown.
    QString selectedName() const;
    QComboBox *combo() const { return m_combo; }
    QToolButton *nameButton() const { return m_nameButton; }

Q_SIGNALS:
    void meterChosen(int deviceId);
    void nameRequested(int deviceId);

private:
    QLabel *m_label;
    QComboBox *m_combo;
    QToolButton *m_nameButton;
    QVector<MeterDevice> m_devices;
};

} // namespace hvq
