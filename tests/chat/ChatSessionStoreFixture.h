#pragma once

#include "support/TestClock.h"
#include "support/TestHome.h"

#include "services/chat/ChatSessionStore.h"

#include <QString>
#include <memory>

// A per-test home with its own chat folder, a driven clock and an empty project
// registry, plus helpers that lay out project folders and sessions on disk.
class ChatSessionStoreFixture : public TestHomeFixture {
protected:
    ChatSessionStoreFixture();
    ~ChatSessionStoreFixture() override;

    TestClock& clock() { return m_clockScope.clock(); }
    // A store over the files as they are now.
    ChatSessionStore& store();
    // Forgets the store so that the next store() reads the files again.
    void reopenStore() { m_store.reset(); }

    // A folder under the install's Projects folder (inside the workspace), optionally
    // holding an Xcode project so that it can be reopened.
    QString makeProject(const QString& name, bool withXcodeProject = true) const;
    // A record in the index and its message file with exactly `fileContent`.
    ChatSessionRecord addSession(const QString& projectPath, qint64 updatedAtSecs,
                                 const QByteArray& fileContent = "[]");
    QDateTime at(qint64 secondsAfterStart) const;

    // A user's message of a fixed date, as a message file keeps it.
    static StoredChatMessage userMessage(const QString& text);
    // A session id as the files and the settings write it.
    static QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    static QByteArray readAll(const QString& path);
    static void writeAll(const QString& path, const QByteArray& bytes);

private:
    TestClock::Scope m_clockScope;
    std::unique_ptr<ChatSessionStore> m_store;
    QDateTime m_start;
};
