/*
 * Sets up and tears down the process-wide state that the store tests depend on, and seeds sessions
 * as index records with raw message files. Times count from the clock's reading at construction,
 * so a test can place chats in order without waiting. Raw reads and writes flush the store's
 * pending saves first, so that the files on disk are settled before they are touched.
 */
#include "ChatSessionStoreFixture.h"

#include "services/chat/ChatSessionFiles.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "platform/PathText.h"
#include "services/projects/ProjectRegistry.h"
#include "support/TestChatMessage.h"

#include <QDir>
#include <QFile>

ChatSessionStoreFixture::ChatSessionStoreFixture()
{
    // The layout and the workspace roots are cached per process: make them follow
    // this test's home.
    DuziveInstallLayout::resetForTesting();
    ProjectRegistry::shared().setProjects({});
    m_start = clock().now();
}

ChatSessionStoreFixture::~ChatSessionStoreFixture()
{
    ProjectRegistry::shared().setProjects({});
    // The store goes before the cached layout is reset, so it does not outlive the folders it was
    // working with.
    m_store.reset();
    DuziveInstallLayout::resetForTesting();
}

ChatSessionStore& ChatSessionStoreFixture::store()
{
    // Created on first use, so files a test lays down earlier are in place by then.
    if (!m_store)
        m_store = std::make_unique<ChatSessionStore>();
    return *m_store;
}

QString ChatSessionStoreFixture::makeProject(const QString& name, bool withXcodeProject) const
{
    const QString folder = PathText::join(DuziveInstallLayout::projectsRoot(), name);
    // Missing parents are created too, which is what lets a name such as "one/App" work.
    QDir().mkpath(folder);
    if (withXcodeProject)
        QDir().mkpath(PathText::join(folder, name + QStringLiteral(".xcodeproj")));
    return folder;
}

ChatSessionRecord ChatSessionStoreFixture::addSession(const QString& projectPath, qint64 updatedAtSecs,
                                                      const QByteArray& fileContent)
{
    ChatSessionRecord record{QUuid::createUuid(), ChatSessionStore::normalizedProject(projectPath),
                             QStringLiteral("New chat"), at(0), at(updatedAtSecs)};
    QList<ChatSessionRecord> index = store().index();
    // Appended at the end, so index order is the order of the calls, whatever the times say. Tests
    // of equal times rely on this.
    index.append(record);
    store().setIndex(index);
    store().saveIndex();
    // Written after the index save, because writeAll flushes first and then puts down the exact
    // bytes.
    writeAll(ChatSessionFiles::messageFilePath(record.id), fileContent);
    return record;
}

QDateTime ChatSessionStoreFixture::at(qint64 secondsAfterStart) const
{
    return m_start.addSecs(secondsAfterStart);
}

StoredChatMessage ChatSessionStoreFixture::userMessage(const QString& text)
{
    return testStoredChatMessage(QStringLiteral("user"), text, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
}

QByteArray ChatSessionStoreFixture::readAll(const QString& path)
{
    // Read as another process would: after the saves have landed.
    ChatSessionStore::flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ChatSessionStoreFixture::writeAll(const QString& path, const QByteArray& bytes)
{
    // Written as another process would: after the saves have landed, which it replaces.
    ChatSessionStore::flush();
    ASSERT_TRUE(writeTestFile(path, bytes)) << path.toStdString();
}
