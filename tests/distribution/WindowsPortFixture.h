/*
 * Shields the Windows port tests from the machine they run on and records what the services do.
 * The scoped helpers install something when built (a hub connection, a PATH, a service) and take
 * it back when destroyed, so the order of declarations decides what is active when. Feed lines and
 * documentation calls are appended under a mutex and read out as copies, so a test can look at
 * them while another thread still posts. ScriptedCommands is not part of the fixture: a test
 * declares it with the commands it wants hidden.
 */
#pragma once

#include "platform/NotificationHub.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/distribution/WindowsPortDocumentation.h"
#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <mutex>

// One live-feed entry of the distribution services.
struct LiveEntry {
    // The recorder and the tests fill this struct by position, so the order of title, detail and
    // body must stay as it is.
    QString title;
    QString detail;
    QString body;
    bool operator==(const LiveEntry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LiveEntry. Without it a failed comparison would print raw bytes.
inline void PrintTo(const LiveEntry& entry, std::ostream* out)
{
    *out << "(" << entry.title.toStdString() << " | " << entry.detail.toStdString() << " | " << entry.body.toStdString()
         << ")";
}

// The "duzive.distributionLog" entries posted while it lives, as the main thread receives
// them.
class LiveFeedRecorder {
public:
    LiveFeedRecorder()
    {
        // No context object is given, so Qt runs the lambda in the thread that emits the signal
        // and does not drop the connection when the recorder goes away. Hence the lock inside and
        // the disconnect in the destructor.
        m_connection = QObject::connect(&NotificationHub::shared(), &NotificationHub::posted,
                                        [this](const QString& name, const QVariantMap& info) {
                                            if (name != QLatin1String(DistributionNotifications::duziveDistributionLog))
                                                return;
                                            const std::lock_guard guard(m_lock);
                                            m_entries.append({info.value("title").toString(), info.value("detail").toString(),
                                                              info.value("body").toString()});
                                        });
    }
    ~LiveFeedRecorder() { QObject::disconnect(m_connection); }

    QList<LiveEntry> entries() const
    {
        const std::lock_guard guard(m_lock);
        // The copy is made while the lock is held, so the caller can walk through it while new
        // entries arrive.
        return m_entries;
    }
    QStringList details() const
    {
        QStringList details;
        // entries() takes the lock itself. Locking here as well would deadlock, since std::mutex
        // is not recursive.
        for (const LiveEntry& entry : entries())
            details << entry.title + ": " + entry.detail;
        return details;
    }
    void clear()
    {
        const std::lock_guard guard(m_lock);
        m_entries.clear();
    }

private:
    QMetaObject::Connection m_connection;
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_lock;
    QList<LiveEntry> m_entries;
};

// What the generator asked of the documentation, and the targets it answers.
struct RecordingPortDocumentation {
    // Shared pointers, because the hooks copy them: the service and this struct then see the same
    // lists, and the hooks stay valid even if they outlive the struct.
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> targets = std::make_shared<QStringList>();

    std::shared_ptr<WindowsPortDocumentation> hooks() const
    {
        auto record = [lock = lock, calls = calls](const QString& call) {
            const std::lock_guard guard(*lock);
            calls->append(call);
        };
        return std::make_shared<WindowsPortDocumentation>(WindowsPortDocumentation{
            [record](const QString& root) { record("docs " + root); },
            [record](const QString& root, const QString& savePath) { record("pdf " + root + " -> " + savePath); },
            [record, lock = lock, targets = targets](const QString& root) {
                // record() has released the lock by the time it returns. Taking the guard before
                // this call would deadlock.
                record("targets " + root);
                const std::lock_guard guard(*lock);
                return *targets;
            }});
    }
    QStringList recorded() const
    {
        const std::lock_guard guard(*lock);
        return *calls;
    }
};

// For one scope, PATH is one folder: links to the machine's commands except the hidden
// ones, and the scripted commands a test adds.
class ScriptedCommands {
public:
    explicit ScriptedCommands(QString folder, const QStringList& hidden = {})
        : m_folder(std::move(folder)), m_savedPath(qgetenv("PATH"))
    {
        QDir().mkpath(m_folder);
        // Folders are visited in PATH order and a name that is already linked is skipped, so the
        // first match wins, as in a normal PATH search.
        for (const QByteArray& entry : m_savedPath.split(':')) {
            const QDir dir(QString::fromUtf8(entry));
            for (const QFileInfo& command : dir.entryInfoList(QDir::Files | QDir::Executable)) {
                const QString link = m_folder + "/" + command.fileName();
                if (!hidden.contains(command.fileName()) && !QFileInfo::exists(link))
                    QFile::link(command.absoluteFilePath(), link);
            }
        }
        // Changed only after the links are in place. From here on child processes and lookups see
        // this one folder.
        qputenv("PATH", m_folder.toUtf8());
    }
    // PATH is shared by the whole process, so nested scopes must end in reverse order to restore
    // the right value.
    ~ScriptedCommands() { qputenv("PATH", m_savedPath); }
    // A copy would restore PATH a second time, when it is destroyed.
    ScriptedCommands(const ScriptedCommands&) = delete;
    ScriptedCommands& operator=(const ScriptedCommands&) = delete;

    // A bash script named `name` with `body` after its first line.
    void add(const QString& name, const QByteArray& body) const
    {
        const QString path = m_folder + "/" + name;
        // The name may be a link to one of the machine's commands. Writing without removing it
        // first would go through the link and into the real program.
        QFile::remove(path);
        writeTestFile(path, "#!/usr/bin/env bash\n" + body + "\n");
        // A newly written file is not executable, and a PATH search would pass it over.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }

private:
    QString m_folder;
    QByteArray m_savedPath;
};

// An installed studio whose projects folder holds the projects a test makes, a fixed
// clock, a recording documentation service and the live feed.
class WindowsPortFixture : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(QDir().mkpath(projects));
    }

    // A project folder of that name in the projects folder.
    QString makeProject(const QString& name) const
    {
        const QString folder = projects + "/" + name;
        QDir().mkpath(folder);
        return folder;
    }

    static QString readText(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives a marker instead of an empty string, so a comparison
        // can tell it from an empty file.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromUtf8(file.readAll());
    }

    TestClock::Scope clockScope;
    RecordingPortDocumentation documentation;
    // Must stay below documentation, whose hooks it installs: members are initialised in the order
    // they are declared.
    ScopedService<WindowsPortDocumentation> documentationScope{documentation.hooks()};
    LiveFeedRecorder live;
};
