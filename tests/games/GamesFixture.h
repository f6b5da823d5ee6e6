/*
 * Supplies the shared groundwork for game tests: a fixture that swaps in recording deliverables, a
 * recorder for posted notifications, and helpers that run a program or read a file. Code under
 * test reaches the recording object through the scoped service, and the test then reads back what
 * was asked for through calls().
 */
#pragma once

#include "platform/NotificationHub.h"
#include "services/games/GameDeliverables.h"
#include "support/InstalledStudioFixture.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <mutex>

// Records the documents and Windows ports asked for, from whichever thread asks.
class RecordingGameDeliverables : public GameDeliverables {
public:
    void generateDocs(const QString& projectPath) override { record(QStringLiteral("docs ") + projectPath); }
    QString generateWindowsPort(const QString& projectPath) override
    {
        record(QStringLiteral("port ") + projectPath);
        return QStringLiteral("✅ Windows MAUI scaffold ready → ") + projectPath + QStringLiteral("/Windows");
    }

    QStringList calls() const
    {
        // Returns a copy made under the lock, so a test can inspect it while a worker is still
        // recording.
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void record(const QString& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
    }
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// The notifications posted while it lives, as the main thread receives them.
class NotificationRecorder {
public:
    NotificationRecorder()
    {
        // The slot captures this, so the destructor has to disconnect: a later post would
        // otherwise write into a destroyed list.
        m_connection = QObject::connect(&NotificationHub::shared(), &NotificationHub::posted,
                                        [this](const QString& name, const QVariantMap& info) {
                                            m_posted.append({name, info});
                                        });
    }
    ~NotificationRecorder() { QObject::disconnect(m_connection); }

    QList<std::pair<QString, QVariantMap>> posted() const { return m_posted; }

private:
    QMetaObject::Connection m_connection;
    QList<std::pair<QString, QVariantMap>> m_posted;
};

// An installed studio with a games root, a fixed clock and recording deliverables.
class GamesFixture : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        games = projects + "/Games";
    }

    QString games;
    TestClock::Scope clockScope;
    std::shared_ptr<RecordingGameDeliverables> deliverables = std::make_shared<RecordingGameDeliverables>();
    // Has to stay declared after deliverables, which initialises it; it is also destroyed first.
    ScopedService<GameDeliverables> deliverablesScope{deliverables};
};

// Runs a program to its end: its exit code and merged output.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};
inline ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder = {},
                             const QStringList& environment = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    // A non-empty list replaces the whole inherited environment rather than adding to it, so a
    // caller that needs PATH must pass it too.
    if (!environment.isEmpty())
        process.setEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(120000);
    // A program that crashes gives -1, because exitCode() means something only after a normal
    // exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so callers cannot tell it from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString readText(const QString& path)
{
    return QString::fromUtf8(readBytes(path));
}
