#include "store/LocalTimeZone.h"

#include <QApplication>

int main(int argc, char **argv)
{
    hvq::pinLocalTimeZoneToCurrentOffset();
    QApplication app(argc, argv);
    return 0;
}
