/*
 * Points the release settings at three checkout paths inside a temporary home and gives tests
 * small helpers to fill them with scripts and read files back. The settings are process-wide, so
 * they are set anew for each test before its body runs.
 */
#pragma once

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/ReleaseCheckouts.h"
#include "support/TestHome.h"

#include <QFile>

// The three release checkouts as empty folders of a test home, named by the settings;
// helpers write the scripts that a test's release runs.
class ReleaseCheckoutsFixture : public TestHomeFixture {
protected:
    ReleaseCheckoutsFixture()
    {
        // The install layout is shared by the whole process, so it is reset before the settings
        // are made and again in the destructor.
        DuziveInstallLayout::resetForTesting();
        ReleaseCheckouts::sourceCheckoutSetting.set(source());
        ReleaseCheckouts::windowsCheckoutSetting.set(windows());
        ReleaseCheckouts::webCheckoutSetting.set(web());
    }
    ~ReleaseCheckoutsFixture() override { DuziveInstallLayout::resetForTesting(); }

    QString source() const { return testHome.path(QStringLiteral("Desktop/DUZIVE")); }
    QString windows() const { return testHome.path(QStringLiteral("Desktop/DUZIVE-Windows")); }
    QString web() const { return testHome.path(QStringLiteral("Desktop/DUZIVE-Web")); }

    // The smoke script prints `output` and counts its runs in "smoke-runs.log".
    void smokePrints(const QByteArray& output) const
    {
        // The output lies in a file of its own, so it needs no escaping inside the Python source.
        // The script finds the checkout two levels above itself, appends one line per run, and
        // prints with end='' to add no line break.
        ASSERT_TRUE(writeTestFile(source() + QStringLiteral("/smoke-output.txt"), output));
        ASSERT_TRUE(writeTestFile(source() + QStringLiteral("/scripts/smoke_orchestration_intelligence.py"),
                                  "import pathlib\n"
                                  "here = pathlib.Path(__file__).resolve().parent.parent\n"
                                  "with open(here / 'smoke-runs.log', 'a') as runs:\n"
                                  "    runs.write('run\\n')\n"
                                  "print((here / 'smoke-output.txt').read_text(), end='')\n"));
    }
    static void script(const QString& path, const QByteArray& body)
    {
        ASSERT_TRUE(writeTestFile(path, "#!/bin/bash\n" + body + "\n"));
    }
    // A file that can't be opened gives an empty array, so comparing with non-empty text also
    // fails when the file is missing.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
