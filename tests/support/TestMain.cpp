#include "platform/Fonts.h"
#include "support/DatabaseHolder.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs on the offscreen platform with one application
// object, as the program does, so widget and core tests share one main.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hvq::registerTahoma();
    if (const int held = hvq::test::holdDatabaseIfAsked(); held >= 0)
        return held;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
