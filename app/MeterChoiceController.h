#pragma once

#include <QString>

namespace hvq
{

class TMainUniHVQForm;

// Which meter's samples the window shows: the meter selector's choice, the
// meter remembered in the settings file, the meter a download stored under,
// and the names the user gives the meters. The device rows are read from the
// database each time: another station may have added a meter.
class MeterChoiceController
{
public:
    explicit MeterChoiceController(TMainUniHVQForm &window) : m_window(window) {}

    // Selects the meter of `serial` (the settings file's), else row 22, and
    // lists the meters.
    void selectRemembered(const QString &serial);
    // Lists the meters again, with the selected one chosen.
    void fill();
    // Shows the samples of another device row; false, with an error shown,
    // when it cannot be read.
    bool select(int deviceId);
    // After a download: selects the device row it stored under (0: none) and
    // lists the meters again.
    void showDownloaded(int deviceId);
    // Asks for the name of the meter of a device row and stores it.
    void name(int deviceId);

private:
    TMainUniHVQForm &m_window;
};

} // namespace hvq
