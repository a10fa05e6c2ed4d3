#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QWidget;

namespace hvq::test
{

// Runs dialog modally as a caller would; actions run once it is open (the
// keys go to the focused control). A dialog still open after two seconds is
// closed with -99, so that a broken test fails instead of hanging.
int runModal(QDialog &dialog, const std::function<void()> &actions);

// Sends a key to the control that has the focus in dialog.
void pressKey(QDialog &dialog, int key);

// Saves a picture of widget under <build>/screenshots/<name>.png.
void saveScreenshot(QWidget &widget, const QString &name);

} // namespace hvq::test
