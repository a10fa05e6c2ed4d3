#include "platform/Fonts.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// The main of the test programs that need neither windows nor a database:
// one application object on the offscreen platform, with the fonts the
// programs register at their start (texts are measured in them).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    hvq::registerTahoma();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
