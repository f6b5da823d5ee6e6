#pragma once

#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"
#include "support/AnsweringDialogs.h"
#include "support/EventLoopWait.h"
#include "support/QuietProjectDocs.h"
#include "support/StudioStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <memory>

// Dialogs that answer the sidebar's questions as a test sets them and record what was
// asked: the delete gate's question, the text input of a rename and the alerts.
class SidebarDialogs final : public AnsweringDialogs {
public:
    bool allowQuestions = false;
    std::optional<QString> renameTo;
    QStringList alerts;    // "title: message"
    QStringList questions; // "title: message"

    void alert(const QString& title, const QString& message) override { alerts << title + ": " + message; }
    bool question(const QString& title, const QString& message, const QString&, const QString&) override
    {
        questions << title + ": " + message;
        return allowQuestions;
    }
    std::optional<QString> textInput(const QString&, const QString&, const QString&) override { return renameTo; }
};

// The window's stores on a temporary home, the engine writing into its own chat store,
// an empty project registry and dialogs the test answers.
class SidebarFixture : public StudioStoresFixture {
protected:
    // Opening a project writes its documentation on the pool, which would race the
    // panels' deletions and renames of the folders the tests made.
    QuietProjectDocs quietDocs;
    SidebarFixture()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        QDir().mkpath(DuziveInstallLayout::projectsRoot());
        chats = std::make_unique<ChatSessionStore>();
        engine.sessions().setSessionStore(chats.get());
        m_previousDialogs = Dialogs::installed();
        Dialogs::install(dialogs);
    }
    ~SidebarFixture() override
    {
        Dialogs::install(m_previousDialogs);
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // A folder under the Projects folder (inside the workspace).
    static QString makeProject(const QString& name)
    {
        const QString folder = PathText::join(DuziveInstallLayout::projectsRoot(), name);
        QDir().mkpath(folder);
        return folder;
    }
    static void writeFile(const QString& path, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    // A stored chat of `projectPath` ("" for Home), updated `secondsAgo` ago.
    ChatSessionRecord addSession(const QString& projectPath, const QString& title, qint64 secondsAgo = 60)
    {
        const QDateTime updated = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
        ChatSessionRecord record{QUuid::createUuid(), ChatSessionStore::normalizedProject(projectPath), title, updated,
                                 updated};
        QList<ChatSessionRecord> index = chats->index();
        index.append(record);
        chats->setIndex(index);
        chats->saveIndex();
        QFile file(ChatSessionFiles::messageFilePath(record.id));
        if (file.open(QIODevice::WriteOnly))
            file.write("[]");
        return record;
    }
    QList<QUuid> storedSessionIDs() const
    {
        ChatSessionStore reader;
        QList<QUuid> ids;
        for (const ChatSessionRecord& record : reader.index())
            ids.append(record.id);
        return ids;
    }
    // Opens `folder` in the workspace and waits for its tree.
    void openFolder(const QString& folder)
    {
        const FileTreeNode::Ptr before = workspace.treeRoot();
        workspace.openFolder(QUrl::fromLocalFile(folder), false, false);
        ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRoot() && workspace.treeRoot() != before; }));
    }

    std::shared_ptr<SidebarDialogs> dialogs = std::make_shared<SidebarDialogs>();
    std::unique_ptr<ChatSessionStore> chats;

private:
    std::shared_ptr<DialogsImpl> m_previousDialogs;
};
