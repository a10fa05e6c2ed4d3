#pragma once

#include <QDialog>

namespace hvq
{

// Modal results shared by all windows of the program.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// The common look of the small dialog windows: no system frame, light blue
// background, Tahoma 19 px, a 2-px maroon frame along the client area;
// centred on the main window when shown, unless its caller places it.
// Closing it with Esc gives the Cancel result.
class FramedDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFontPixels = 19;

    FramedDialog(QWidget *mainWindow, bool centreOnMainWindow);

    void reject() override { done(kModalCancel); }

protected:
    // Call after the components are built: applies the look over them.
    void applyLook();
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_centre;
};

} // namespace hvq
