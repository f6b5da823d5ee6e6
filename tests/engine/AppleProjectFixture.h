#pragma once

#include "AgentToolFixture.h"
#include "support/SandboxWritable.h"
#include "support/ScriptedToolHandlers.h"

#include <QFile>

// An agent engine with scripted Apple tools, real project folders in the install's
// Projects folder and a scripted `xcodebuild` first on the search path, which prints
// what the test puts into its answer file and counts its runs.
class AppleProjectFixture : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        m_savedPath = qgetenv("PATH");
        const QString bin = home.path(QStringLiteral("fakebin"));
        QDir().mkpath(bin);
        const QString script = bin + QStringLiteral("/xcodebuild");
        writeTestFile(script, QStringLiteral("#!/bin/sh\necho run >> '%1'\ncat '%2'\n")
                                  .arg(buildLogFile(), buildAnswerFile())
                                  .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setBuildAnswer(QStringLiteral("** BUILD SUCCEEDED **"));
        qputenv("PATH", bin.toUtf8() + ":" + m_savedPath);
    }

    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        AgentToolFixture::TearDown();
    }

    QString buildLogFile() const { return sandboxWritableFile(QStringLiteral("xcodebuild-runs.log")); }
    QString buildAnswerFile() const { return home.path(QStringLiteral("fakebin/answer.txt")); }
    void setBuildAnswer(const QString& text) { writeTestFile(buildAnswerFile(), text.toUtf8() + "\n"); }
    // How many times the scripted xcodebuild ran.
    int xcodebuildRuns() const
    {
        QFile log(buildLogFile());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count('\n'));
    }

    // A project with implemented sources; `duplicateInApp` adds the second ContentView
    // that generated entry files often carry.
    QString realProject(const QString& name, bool duplicateInApp = false)
    {
        const QString root = projects + QLatin1Char('/') + name;
        writeTestFile(root + QStringLiteral("/Sources/ContentView.swift"),
                      "import SwiftUI\n\nstruct ContentView: View {\n    var body: some View { Text(\"Tuner\") }\n}\n");
        QByteArray app = "import SwiftUI\n\n@main\nstruct " + name.toUtf8()
            + "App: App {\n    var body: some Scene {\n        WindowGroup { ContentView() }\n    }\n}\n";
        if (duplicateInApp)
            app += "\nstruct ContentView: View {\n    var body: some View { Text(\"placeholder\") }\n}\n";
        writeTestFile(root + QStringLiteral("/Sources/") + name + QStringLiteral("App.swift"), app);
        writeTestFile(root + QStringLiteral("/Sources/TunerModel.swift"), "struct TunerModel { var pitch = 440.0 }\n");
        writeTestFile(root + QLatin1Char('/') + name + QStringLiteral(".xcodeproj/project.pbxproj"), "// project\n");
        return root;
    }

    // A project that still holds only the generated bootstrap source.
    QString shellProject(const QString& name)
    {
        const QString root = projects + QLatin1Char('/') + name;
        writeTestFile(root + QStringLiteral("/Sources/_Bootstrap.swift"), "// Minimal bootstrap scaffold\n");
        writeTestFile(root + QLatin1Char('/') + name + QStringLiteral(".xcodeproj/project.pbxproj"), "// project\n");
        return root;
    }

    static ParsedUserJob jobFor(const QString& root, QList<ParsedUserJob::OnCompleteAction> actions)
    {
        ParsedUserJob job;
        job.primaryAction = ParsedUserJob::PrimaryAction::build;
        job.targetProject = {ParsedUserJob::TargetProject::Kind::path, root};
        job.onComplete = std::move(actions);
        return job;
    }

    ScriptedToolHandlers tools;

private:
    QByteArray m_savedPath;
};
