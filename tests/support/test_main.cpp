#include "tests/support/clean_slate.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test executable runs with a QApplication on the offscreen platform, so
// widget tests and plain tests share one entry point.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A test that fails or leaves a window or hook behind does not take the
    // tests after it down with it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CleanSlate);
    return RUN_ALL_TESTS();
}
