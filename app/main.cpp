#include "app/MainUniHVQForm.h"
#include "platform/Fonts.h"
#include "store/LocalTimeZone.h"

#include <QApplication>

int main(int argc, char **argv)
{
    hvq::pinLocalTimeZoneToCurrentOffset();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HVQ"));
    hvq::registerTahoma();
    hvq::TMainUniHVQForm main;
    main.show();
    return QApplication::exec();
}
