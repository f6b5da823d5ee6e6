#pragma once

#include "GamesFixture.h"
#include "platform/ChildProcessRegistry.h"
#include "platform/HttpClient.h"
#include "services/games/PreviewServers.h"
#include "support/FakeOpeners.h"

#include <QFile>
#include <future>
#include <map>
#include <memory>

// Records what is registered with the application's registry of children.
class RecordingChildRegistry : public ChildProcessRegistry {
public:
    void track(qint64 pid, const QString& label, bool) override
    {
        std::lock_guard lock(m_mutex);
        m_live[pid] = label;
        m_ever.append(label);
    }
    void untrack(qint64 pid) override
    {
        std::lock_guard lock(m_mutex);
        m_live.erase(pid);
    }
    // The ids registered now under `label`.
    QList<qint64> live(const QString& label) const
    {
        std::lock_guard lock(m_mutex);
        QList<qint64> pids;
        for (const auto& [pid, name] : m_live) {
            if (name == label)
                pids.append(pid);
        }
        return pids;
    }
    // Every label ever registered, in order.
    QStringList ever() const
    {
        std::lock_guard lock(m_mutex);
        return m_ever;
    }

private:
    mutable std::mutex m_mutex;
    std::map<qint64, QString> m_live;
    QStringList m_ever;
};

// A game studio whose children are recorded, whose pages open in a recording xdg-open,
// with a folder of stand-in programs first on PATH. Every preview server a test started
// is stopped at its end.
class PlayFixture : public GamesFixture {
protected:
    void SetUp() override
    {
        GamesFixture::SetUp();
        openers = std::make_unique<FakeOpeners>(testHome.path("openers"));
        bin = testHome.path("play-bin");
        QDir().mkpath(bin);
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ":" + savedPath);
    }
    void TearDown() override
    {
        PreviewServers::stopAll();
        qputenv("PATH", savedPath);
        openers.reset();
        GamesFixture::TearDown();
    }

    // A stand-in program in the PATH folder running the shell `body`.
    void fakeProgram(const QString& name, const QString& body) const
    {
        QFile file(bin + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // The desktop opener's recorded calls: "xdg-open: <target>|".
    QStringList opened(int count = 0) const { return openers->calls(count).filter("xdg-open:"); }

    static HttpClient::Response fetch(const QString& url)
    {
        HttpClient::Request request;
        request.url = url;
        request.timeout = std::chrono::seconds(10);
        return HttpClient::send(request);
    }

    // Blocking studio work runs on a worker, as the store and the tools run it.
    template <typename Fn>
    static auto onWorker(Fn fn)
    {
        return std::async(std::launch::async, std::move(fn)).get();
    }

    std::shared_ptr<RecordingChildRegistry> children = std::make_shared<RecordingChildRegistry>();
    ScopedService<ChildProcessRegistry> childrenScope{children};
    std::unique_ptr<FakeOpeners> openers;
    QString bin;
    QByteArray savedPath;
};
