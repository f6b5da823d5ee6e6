/*
 * Covers when a remembered rule stops a tool from writing a file, what the refusal says and how
 * the memory looks as JSON. The tests build a Memory, put its JSON straight into the project's
 * memory file and then ask blockingCheck about a tool and a path. That call is given only the
 * root, not the Memory, so the rules must be on disk before it runs.
 */
#include "services/workspace/ProjectMemoryStore.h"

#include "platform/PathText.h"
#include "ProjectMemoryFixture.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using ProjectMemoryStore::Entry;
using ProjectMemoryStore::EntryKind;
using ProjectMemoryStore::Memory;

class ProjectMemoryStoreTest : public ProjectMemoryFixture {
protected:
    // The id is new on each call, but the creation time is a fixed whole second. That lets the
    // round-trip test compare entries for equality and work out the exact stored number.
    static Entry rule(EntryKind kind, const QString& text)
    {
        return {QUuid::createUuid(), kind, text, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
    }

    // Writes the JSON without going through ProjectMemoryStore::save, so the file holds just what
    // toJson gives. A failed ASSERT here returns from this helper only; the calling test goes on.
    void store(const Memory& memory)
    {
        ASSERT_TRUE(writeTestFile(ProjectMemoryStore::memoryFilePath(root),
                                  QJsonDocument(memory.toJson()).toJson(QJsonDocument::Compact)));
    }

    // Tools pass absolute paths, so the relative one is joined to the root first. The names of the
    // folders above the file are therefore part of what the rules are matched against.
    std::optional<QString> check(ToolKind tool, const QString& relative)
    {
        return ProjectMemoryStore::blockingCheck(tool, {{"path", PathText::join(root, relative)}}, root);
    }
};

TEST_F(ProjectMemoryStoreTest, RulesBlockTheFilesTheyTalkAbout)
{
    struct Case {
        const char* label;
        EntryKind kind;
        QString rule;
        QString target;
        bool blocked;
    };
    // The limits are tested from both sides. "a.js" has four characters and blocks, "a.c" has
    // three and does not. "ab cd ef" has eight and is not searched for in the path, "ab cd efg"
    // has nine and is. The single words of those two rules are too short for the word and token
    // matches above them, so only the whole rule can decide.
    const Case cases[] = {
        {"the file name in the rule", EntryKind::doNot, "never touch styles.css", "web/styles.css", true},
        {"a path word of five letters in the rule", EntryKind::restriction, "leave the header alone",
         "src/Header.jsx", true},
        {"a rule token of six characters in the path", EntryKind::restriction, "keep src/legacy/ untouched",
         "src/legacy/old.js", true},
        {"the project folder's own name blocks every file in it", EntryKind::doNot, "do not change storefront",
         "x/a.c", true},
        {"a four-character file name counts", EntryKind::doNot, "no a.js", "a.js", true},
        {"a three-character file name does not", EntryKind::doNot, "no a.c", "a.c", false},
        {"an eight-character rule is not looked for in the path", EntryKind::doNot, "ab cd ef", "ab cd ef/f", false},
        {"a nine-character rule is", EntryKind::doNot, "ab cd efg", "ab cd efg/f", true},
        {"tasks never block", EntryKind::task, "rewrite styles.css", "styles.css", false},
        {"notes never block", EntryKind::note, "styles.css is generated", "styles.css", false},
    };
    for (const Case& c : cases) {
        Memory memory;
        const Entry entry = rule(c.kind, c.rule);
        // The kind is recorded twice, in the entry and by the list that holds it, so the two have
        // to agree here.
        switch (c.kind) {
        case EntryKind::task: memory.tasks.append(entry); break;
        case EntryKind::restriction: memory.restrictions.append(entry); break;
        case EntryKind::doNot: memory.doNot.append(entry); break;
        case EntryKind::note: memory.notes.append(entry); break;
        }
        // Replaces the file of the case before. The last two cases depend on this: a leftover
        // doNot rule about styles.css would block them.
        store(memory);
        EXPECT_EQ(check(ToolKind::fileWrite, c.target).has_value(), c.blocked) << c.label;
    }
}

TEST_F(ProjectMemoryStoreTest, TheFirstRestrictionDecidesAndTheRefusalQuotesIt)
{
    Memory memory;
    // Both rules name styles.css, and this one is added first. The refusal still quotes the other,
    // so restrictions are looked at before doNot entries, whatever the order of adding.
    memory.doNot.append(rule(EntryKind::doNot, QStringLiteral("never touch styles.css")));
    memory.restrictions.append(rule(EntryKind::restriction, QStringLiteral("styles.css is hand-made")));
    store(memory);

    const QString target = PathText::join(root, QStringLiteral("web/styles.css"));
    // The whole text is compared, blank lines included, so a change of wording in the store has to
    // be repeated here. The target is shown as the absolute path, not the relative one the helper
    // was given.
    EXPECT_EQ(check(ToolKind::fileEdit, QStringLiteral("web/styles.css")),
              QStringLiteral("⛔ PROJECT MEMORY BLOCK — edit NOT applied.\n\n"
                             "User previously said (restriction):\n"
                             "\"styles.css is hand-made\"\n\n"
                             "Target: ")
                  + target
                  + QStringLiteral("\n\nYou must NOT change this file until the user confirms.\n"
                                   "Reply in plain English: explain the conflict, quote their rule, and ask:\n"
                                   "\"Should I override your earlier instruction and replace this code, or skip the change?\"\n"
                                   "Do not call write_file/edit_file on this path again until they answer yes to override."));
}

TEST_F(ProjectMemoryStoreTest, EverythingMissingLetsTheCallThrough)
{
    Memory memory;
    memory.doNot.append(rule(EntryKind::doNot, QStringLiteral("never touch styles.css")));
    const QString target = PathText::join(root, QStringLiteral("styles.css"));

    // Has to run before store, while there is no memory file yet.
    EXPECT_EQ(ProjectMemoryStore::blockingCheck(ToolKind::fileWrite, {{"path", target}}, root), std::nullopt)
        << "no memory file";
    store(memory);
    // A name no tool answers to ("Write_File", "create_file") counts as `other`; a tool
    // that only makes folders writes no file.
    EXPECT_EQ(ProjectMemoryStore::blockingCheck(ToolKind::other, {{"path", target}}, root), std::nullopt);
    EXPECT_EQ(ProjectMemoryStore::blockingCheck(ToolKind::createFolder, {{"path", target}}, root), std::nullopt);
    // A path that is a number instead of a string is treated like a missing one: no block and no
    // error.
    EXPECT_EQ(ProjectMemoryStore::blockingCheck(ToolKind::fileWrite, {{"path", 3}}, root), std::nullopt);
    EXPECT_EQ(ProjectMemoryStore::blockingCheck(ToolKind::fileWrite, {}, root), std::nullopt);
    EXPECT_EQ(ProjectMemoryStore::blockingCheck(ToolKind::fileWrite, {{"path", target}}, std::nullopt),
              std::nullopt);
    // The control for the checks above: with tool, path, root and rule all in place the call is
    // blocked. The empty results before it therefore come from the one thing each call lacked, not
    // from a rule that fails to match.
    EXPECT_TRUE(ProjectMemoryStore::blockingCheck(ToolKind::fileWrite, {{"path", target}}, root));

    // One entry of an unknown kind makes the whole file unreadable: nothing is enforced
    // and the file stays where it is.
    ASSERT_TRUE(writeTestFile(ProjectMemoryStore::memoryFilePath(root),
                              R"({"tasks":[],"restrictions":[],"notes":[],"doNot":[{"id":"6B0A0D1E-0000-4000-8000-000000000001","kind":"never","text":"styles.css","createdAt":1}]})"));
    // The entry's text is "styles.css", which would match the target if the file could be read.
    // Only the unknown kind "never" keeps it from being enforced.
    EXPECT_EQ(ProjectMemoryStore::blockingCheck(ToolKind::fileWrite, {{"path", target}}, root), std::nullopt);
    EXPECT_TRUE(QFile::exists(ProjectMemoryStore::memoryFilePath(root)));
}

TEST_F(ProjectMemoryStoreTest, MemoryFileRoundTrips)
{
    Memory memory;
    memory.tasks.append(rule(EntryKind::task, QStringLiteral("ship v2")));
    memory.notes.append(rule(EntryKind::note, QStringLiteral("tabs")));
    store(memory);
    // Equality covers ids and times as well as texts, so whatever toJson writes, load must restore
    // in full.
    EXPECT_EQ(ProjectMemoryStore::load(root), memory);
    const QJsonObject json = memory.toJson();
    // The file does not hold Unix time. Its zero lies 978307200 seconds later, so 1700000000 is
    // stored as 721692800. Changing the offset on one side only would shift the dates of memory
    // files already on disk.
    EXPECT_EQ(json.value(QStringLiteral("tasks")).toArray().first().toObject().value(QStringLiteral("createdAt")).toDouble(),
              1700000000.0 - 978307200.0);
}

} // namespace
