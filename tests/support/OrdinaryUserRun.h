#pragma once

#include <QString>

// Root and an ordinary user meet different kernels' answers (a user namespace holds some
// cases for a user that nothing holds for root), and CI runs as root while users run
// DUZIVE as themselves. Run as root, this runs the tests of this test program that
// `filter` names once more as an ordinary user (nobody), in a home folder of that user's
// own, and gives what went wrong, or an empty text when they passed. Skips the calling
// test when the program does not run as root or setpriv is missing.
struct OrdinaryUserRun {
    bool skipped = false;
    QString why;     // the reason for a skip
    QString failure; // empty when the tests passed
};
OrdinaryUserRun runAsOrdinaryUser(const QString& filter);

// In a test: runs `filter` as an ordinary user and fails the test with what went wrong.
#define EXPECT_PASSES_AS_ORDINARY_USER(filter)                                                                        \
    do {                                                                                                              \
        const OrdinaryUserRun run_ = runAsOrdinaryUser(filter);                                                       \
        if (run_.skipped)                                                                                             \
            GTEST_SKIP() << run_.why.toStdString();                                                                   \
        EXPECT_TRUE(run_.failure.isEmpty()) << run_.failure.toStdString();                                            \
    } while (false)
