/*
 * Hands each owner of a JSON file a damaged one and checks that it carries on without it and keeps
 * the bytes. One table drives the test: each case names the file, its damaged content and a
 * function that makes the owner read it and, in most cases, save again. The loop writes the
 * damage, runs that function and then looks beside the file for exactly one copy with the same
 * bytes.
 */
#include "platform/PlatformPaths.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DamagedJsonFilesTest : public TestHomeFixture {
protected:
    // The install layout is cached for the whole process, so it is dropped before and after the
    // test.
    void SetUp() override { DuziveInstallLayout::resetForTesting(); }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    static void put(const QString& path, const QByteArray& bytes)
    {
        // A failed ASSERT returns from this helper alone, and the calling test goes on.
        ASSERT_TRUE(writeTestFile(path, bytes));
    }

    // Gives bare file names, not paths, so callers join them with the folder again.
    static QStringList setAside(const QString& path)
    {
        const QFileInfo info(path);
        return info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")});
    }
};

// Every owner of a JSON file, handed a damaged one: it starts empty, the damaged bytes
// are kept next to the file under a new name, and its next save does not touch them.
TEST_F(DamagedJsonFilesTest, EachOwnerSetsADamagedFileAsideAndStartsEmpty)
{
    const QString support = PlatformPaths::applicationSupport();
    // The damage differs in kind: JSON cut off in the middle, valid JSON of the wrong shape, and
    // an object that lacks needed fields.
    const struct {
        const char* owner;
        QString path;
        QByteArray damaged;
        std::function<void(const QString& path)> readThenSave;
    } cases[] = {
        {"user defaults", testHome.path(QStringLiteral("cfg/defaults.json")), "{\"k\": {\"type\": \"bool\", \"val",
         [](const QString& path) {
             UserDefaults defaults(path);
             EXPECT_TRUE(defaults.keys().isEmpty());
             defaults.setBool(QStringLiteral("k"), true);
             EXPECT_TRUE(defaults.flush());
         }},
        {"file secret store", support + QStringLiteral("/secrets.json"), "[\"not\", \"an object\"]",
         [](const QString& path) {
             auto store = SecretStore::makeFileStore(path);
             // A damaged store answers "failed", so the caller can tell it from one that just
             // lacks the secret. Writing works all the same.
             EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("acc")), SecretRead::failed());
             EXPECT_TRUE(store->write(QStringLiteral("svc"), QStringLiteral("acc"), QStringLiteral("s")));
         }},
        {"chat index, broken JSON", ChatSessionFiles::indexPath(), "[{\"id\": \"",
         [](const QString&) {
             ChatSessionStore store;
             EXPECT_TRUE(store.index().isEmpty());
             store.saveIndex();
             // The save is written on the pool; the next case puts its file as another
             // process would, so this one must have landed first.
             ChatSessionStore::flush();
         }},
        {"chat index, records that no longer decode", ChatSessionFiles::indexPath(), "[{\"id\": 3}]",
         [](const QString&) {
             // This text parses as JSON, but its id is a number, so it is the decoding of the
             // record that fails.
             const auto read = ChatSessionFiles::readIndex();
             EXPECT_EQ(read.state, ChatSessionFiles::IndexRead::State::Damaged);
             EXPECT_EQ(read.bytes, QByteArray("[{\"id\": 3}]")) << "what was read goes to the recovery";
             ChatSessionStore store;
             EXPECT_TRUE(store.index().isEmpty());
         }},
        {"install layout", support + QStringLiteral("/install-layout.json"), "{\"installRoot\": \"/x\"}",
         [](const QString&) {
             EXPECT_FALSE(DuziveInstallLayout::isUsable());
             EXPECT_FALSE(DuziveInstallLayout::cached());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        // Two cases use the chat index. Without this, the copy kept by the first would still be
        // there and the second would count two.
        for (const QString& old : setAside(c.path))
            QFile::remove(QFileInfo(c.path).dir().filePath(old));
        put(c.path, c.damaged);
        c.readThenSave(c.path);
        const QStringList aside = setAside(c.path);
        // Exactly one, so the save that follows must not set the file aside again. It also stops
        // the test before first() is called on an empty list.
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QFileInfo(c.path).dir().filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Read after the owner has saved, which shows that the save went to the original name and
        // left the copy as it was.
        EXPECT_EQ(kept.readAll(), c.damaged);
    }
}

} // namespace
