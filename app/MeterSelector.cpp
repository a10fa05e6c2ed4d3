/*
 * Builds the meter panel from a label, a combo box and a name button. The combo box lists device
 * rows and keeps each row's id as item data. m_devices keeps the same order as the combo's items,
 * so a combo index maps straight to its MeterDevice. The signals carry device ids, never indexes.
 */
#include "MeterSelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace hvq
{

MeterSelector::MeterSelector(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(tr("Meter"), this)), m_combo(new QComboBox(this)),
      m_nameButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("PanelMeter"));
    // The language files translate the label by this name.
    m_label->setObjectName(QStringLiteral("LabMeter"));
    m_combo->setObjectName(QStringLiteral("cbMeter"));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_label->setBuddy(m_combo);
    m_nameButton->setObjectName(QStringLiteral("btnMeterName"));
    m_nameButton->setIcon(QIcon(QStringLiteral(":/images/icons/edit.svg")));
    m_nameButton->setToolTip(tr("Name the meter"));
    m_nameButton->setEnabled(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_label);
    layout->addWidget(m_combo);
    layout->addWidget(m_nameButton);
    layout->addStretch(1);
    // activated fires only on a user choice, not on setCurrentIndex, so filling or selecting from
    // code emits nothing.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_devices.size())
            Q_EMIT meterChosen(m_devices.at(index).id);
    });
    connect(m_nameButton, &QToolButton::clicked, this, [this] {
        // 0 means no row is shown, so no request is sent.
        if (const int id = selectedDeviceId(); id != 0)
            Q_EMIT nameRequested(id);
    });
}

void MeterSelector::setDevices(const QVector<MeterDevice> &devices, int selectedId)
{
    // Blocks the combo's signals while it is cleared and refilled, so the rebuild emits no index
    // changes.
    const QSignalBlocker quiet(m_combo);
    m_devices = devices;
    m_combo->clear();
    for (const MeterDevice &device : devices)
        m_combo->addItem(meterLabel(device), device.id);
    // findData gives -1 when selectedId is not listed, for example 0. That leaves no row shown and
    // disables the name button.
    m_combo->setCurrentIndex(m_combo->findData(selectedId));
    m_nameButton->setEnabled(m_combo->currentIndex() >= 0);
}

int MeterSelector::selectedDeviceId() const
{
    // The id comes from the item data stored in setDevices.
    return m_combo->currentIndex() < 0 ? 0 : m_combo->currentData().toInt();
}

QString MeterSelector::selectedSerial() const
{
    const int index = m_combo->currentIndex();
    // The bounds check covers an index outside m_devices.
    return index < 0 || index >= m_devices.size() ? QString() : m_devices.at(index).serialNumber;
}

QString MeterSelector::selectedName() const
{
    const int index = m_combo->currentIndex();
    return index < 0 || index >= m_devices.size() ? QString() : m_devices.at(index).name;
}

} // namespace hvq
