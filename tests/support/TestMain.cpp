#include <QApplication>
#include <gtest/gtest.h>

// Every test program has a QApplication on its main thread, as DUZIVE itself does, so
// that queued calls, timers and widgets behave as in the application.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
