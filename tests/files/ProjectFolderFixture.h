#pragma once

#include "foundation/DuziveInstallLayoutFixture.h"
#include "support/ScriptedDialogs.h"

#include <QProcess>

// A test home with no install layout, so its default Projects folder (inside the home)
// is a writable root; questions are answered by script ("Allow" unless a test says
// otherwise). Files are written with the shared support helper.
class ProjectFolderFixture : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        dialogs->setDefaultQuestionAnswer(true);
        project = inHome(QStringLiteral("DUZIVE/Projects/Demo"));
        makeDir(project);
    }

    QString at(const QString& relative) const { return project + u'/' + relative; }

    static void put(const QString& path, const QByteArray& content)
    {
        ASSERT_TRUE(writeTestFile(path, content)) << path.toStdString();
    }

    // Runs a command in `folder` for the test's own set-up; fails the test when it fails.
    static QString run(const QString& folder, const QString& program, const QStringList& args)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30'000)) << program.toStdString();
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << args.join(u' ').toStdString() << "\n"
                                         << output.toStdString();
        return output;
    }

    ScriptedDialogs::Scope dialogs;
    QString project;
};
