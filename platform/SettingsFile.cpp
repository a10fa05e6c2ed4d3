#include "SettingsFile.h"

#include <QStandardPaths>

namespace hvq
{

QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KorviHVD.cfp");
}

} // namespace hvq
