#pragma once

#include "CloudProjectsFixture.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/ChatSessionServerSync.h"
#include "services/cloud/PullToTempWorkspace.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <memory>

// A request the engine received from the phone, with the project folder it was sent for.
struct SentRequest {
    QString prompt;
    std::optional<QString> root;
    bool operator==(const SentRequest&) const = default;
};

// The chat sync on the vendor cloud fake (first base; the spare one second) with an engine stand-in that records what the
// phone's tasks made of it: requests, opened folders and workspace moves, in order.
class RemoteTaskFixture : public CloudProjectsFixture {
protected:
    void SetUp() override
    {
        CloudProjectsFixture::SetUp();
        qunsetenv("DUZIVE_E2E_PROMPT");
        vendorOnly();
        ChatSessionStore::shared().loadIndex();
    }
    void TearDown() override
    {
        sync.stopIfNeeded();
        WorkPool::pool()->waitForDone();
        CloudProjectsFixture::TearDown();
    }

    ChatSyncAgentLink link()
    {
        ChatSyncAgentLink result;
        result.engine = engine.get();
        result.isRunning = [] { return false; };
        result.readState = [] { return ChatSyncAgentState(); };
        result.sendRemoteRequest = [this](const QString& prompt, const std::optional<QString>& root) {
            sent.append({prompt, root});
            events << "send " + prompt;
        };
        result.openProject = [this](const QString& folder) { events << "open " + folder; };
        result.alignWorkspaceToChat = [this](const QString& folder) { events << "align " + folder; };
        return result;
    }

    void bindWithoutPolling()
    {
        sync.bind(link());
        sync.stopIfNeeded();
    }

    // Lets every request in flight end and every continuation it posted run.
    static void settle()
    {
        for (int round = 0; round < 20; ++round) {
            WorkPool::pool()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    void run(const QList<QJsonObject>& tasks) { QCoro::waitFor(sync.handleRemoteTasks(tasks)); }

    void addProject(const QString& id, const QString& name)
    {
        vendor.addProject({id, name, QStringLiteral("multi"), 2, {{QStringLiteral("README.md"), QStringLiteral("# ") + name}}});
    }

    QString folderOf(const QString& id) const { return PullToTempWorkspace::tempFolder(id); }

    ChatSessionServerSync sync;
    std::unique_ptr<QObject> engine = std::make_unique<QObject>();
    QList<SentRequest> sent;
    QStringList events;
};

