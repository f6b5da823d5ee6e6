/*
 * Checks how ChatSelfLearnStore remembers prompts with the intent they had, and how it turns them
 * into suggestions and hint text. The tests feed prompts through record(), then look at the raw
 * JSON file or at what load(), suggestedIntent(), learnedConversationOnly() and systemHintsBlock()
 * make of it. What the calls share is one file in the application support folder, and the tests
 * count on starting without it. Entries are kept newest first, so the order of the record() calls
 * decides which entry wins and at which index it is expected.
 */
#include "services/chat/ChatSelfLearnStore.h"

#include "platform/PlatformPaths.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using ChatSelfLearnStore::Entry;

class ChatSelfLearnStoreTest : public TestHomeFixture {
protected:
    // Puts the test clock in place for the whole test; the exact comparison of recordedAt depends
    // on it.
    TestClock::Scope clockScope;

    static QString filePath() { return PlatformPaths::applicationSupport() + QStringLiteral("/chat-self-learn.json"); }

    // Reads the file itself instead of calling load(), so that key names and raw values are
    // checked as written. A missing file and broken JSON both give an empty array, so check the
    // size before indexing.
    static QJsonArray storedArray()
    {
        QFile file(filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    static void record(const QString& prompt, const QString& kind, bool success = true,
                       std::optional<QString> tone = std::nullopt)
    {
        ChatSelfLearnStore::record(prompt, kind, success, tone);
    }

    // The block starts with a line break, so index 0 is an empty string and the title is at index
    // 1. Splitting an empty block still gives one empty line, which is why tests for "no hints"
    // compare systemHintsBlock() directly.
    static QStringList hintLines()
    {
        return ChatSelfLearnStore::systemHintsBlock().split(QLatin1Char('\n'));
    }
};

TEST_F(ChatSelfLearnStoreTest, StoresTrimmedLowerCasedPrefixInTheFileFormat)
{
    // Only the ends are trimmed: the inner space and the comma must survive in "hello there,
    // friend".
    record(QStringLiteral("  \n Hello THERE, friend\t"), QStringLiteral("chat"), true, QStringLiteral("casual"));
    record(QStringLiteral("Build me an app"), QStringLiteral("action"), false);

    const QJsonArray array = storedArray();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject newest = array[0].toObject();
    EXPECT_EQ(newest.value("promptPrefix").toString(), QStringLiteral("build me an app"));
    EXPECT_EQ(newest.value("intentKind").toString(), QStringLiteral("action"));
    EXPECT_FALSE(newest.value("success").toBool());
    // A missing tone leaves the key out altogether; it is not written as null.
    EXPECT_FALSE(newest.contains("tone"));
    // Seconds since 1 January 2001 for the test clock's 1,800,000,000 Unix seconds.
    EXPECT_DOUBLE_EQ(newest.value("recordedAt").toDouble(), 1'800'000'000.0 - 978'307'200.0);
    const QJsonObject older = array[1].toObject();
    EXPECT_EQ(older.value("promptPrefix").toString(), QStringLiteral("hello there, friend"));
    EXPECT_EQ(older.value("tone").toString(), QStringLiteral("casual"));

    // Written compactly, keys in a JSON object (no pretty printing).
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains('\n'));
}

TEST_F(ChatSelfLearnStoreTest, ShortPromptStoresNothingAndLeavesFileUntouched)
{
    // The length is measured after trimming: this is 8 characters raw but 3 trimmed, below the 4
    // that "what" shows to be enough in a later test. Not even an empty file may be created.
    record(QStringLiteral("   hey \n"), QStringLiteral("chat"));
    EXPECT_FALSE(QFileInfo::exists(filePath()));

    record(QStringLiteral("hello there"), QStringLiteral("chat"));
    // Two checks are needed: equal content shows that the entries did not change, and an equal
    // modification time speaks against a rewrite with the same content.
    const QDateTime modified = QFileInfo(filePath()).lastModified();
    const QByteArray before = QJsonDocument(storedArray()).toJson();
    record(QStringLiteral("abc"), QStringLiteral("chat"));
    EXPECT_EQ(QJsonDocument(storedArray()).toJson(), before);
    EXPECT_EQ(QFileInfo(filePath()).lastModified(), modified);
}

TEST_F(ChatSelfLearnStoreTest, SamePrefixAndKindReplacesDifferentKindKeepsBoth)
{
    record(QStringLiteral("tell me a joke"), QStringLiteral("chat"));
    record(QStringLiteral("something else"), QStringLiteral("question"));
    // Same normalized prefix and same kind as the first call, so it replaces that entry and moves
    // ahead of "something else". The next call differs in kind and is added, so four calls leave
    // three entries.
    record(QStringLiteral("Tell me a JOKE"), QStringLiteral("chat"), false);
    record(QStringLiteral("tell me a joke"), QStringLiteral("creative"));

    const QList<Entry> entries = ChatSelfLearnStore::load();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].intentKind, QStringLiteral("creative"));
    EXPECT_EQ(entries[1].intentKind, QStringLiteral("chat"));
    EXPECT_FALSE(entries[1].success);
    EXPECT_EQ(entries[2].promptPrefix, QStringLiteral("something else"));
}

TEST_F(ChatSelfLearnStoreTest, KeepsTheNewest120)
{
    // Numbers 0 to 120 are one more than the limit, so number 0 drops out. The prompts must all
    // differ, or replacement would keep the count down instead of the limit.
    for (int i = 0; i < 121; ++i)
        record(QStringLiteral("prompt number %1").arg(i), QStringLiteral("chat"));
    const QList<Entry> entries = ChatSelfLearnStore::load();
    ASSERT_EQ(entries.size(), 120);
    EXPECT_EQ(entries.first().promptPrefix, QStringLiteral("prompt number 120"));
    EXPECT_EQ(entries.last().promptPrefix, QStringLiteral("prompt number 1"));
}

TEST_F(ChatSelfLearnStoreTest, LongPromptIsCutTo80CharactersAndStillMatches)
{
    const QString longPrompt = QString(100, QLatin1Char('x'));
    record(longPrompt, QStringLiteral("question"));
    ASSERT_EQ(ChatSelfLearnStore::load().first().promptPrefix, QString(80, QLatin1Char('x')));
    // The lookup prompt has 89 characters and begins with the stored 80, so the cut entry still
    // matches as a prefix.
    EXPECT_EQ(ChatSelfLearnStore::suggestedIntent(QString(80, QLatin1Char('x')) + QStringLiteral(" and more")),
              QStringLiteral("question"));
    // Grapheme clusters, not UTF-16 units: 81 flags cut to 80 flags.
    const QString flag = QStringLiteral("\U0001F1E8\U0001F1E6");
    // One flag is two code points, or four UTF-16 units. A cut at 80 units would leave 20 flags
    // instead of 80.
    record(flag.repeated(81), QStringLiteral("chat"));
    EXPECT_EQ(ChatSelfLearnStore::load().first().promptPrefix, flag.repeated(80));
}

TEST_F(ChatSelfLearnStoreTest, SuggestionMatchesInBothDirections)
{
    record(QStringLiteral("what"), QStringLiteral("question"));
    record(QStringLiteral("draw me a picture of a dog on a skateboard in the park"), QStringLiteral("creative"));
    record(QStringLiteral("hello"), QStringLiteral("chat"));

    struct Case {
        const char* prompt;
        std::optional<QString> expected;
    };
    // The 40th character decides between the two long dog prompts. Both agree with the stored
    // entry for 39 characters, up to "skatebo"; then the first goes on with "a" like the entry,
    // while the second has "x" and finds nothing.
    const Case cases[] = {
        // A 4-character prefix matches every longer prompt that begins with it.
        {"what time is it", QStringLiteral("question")},
        {"  WHATEVER  ", QStringLiteral("question")},
        // A short prompt matches an entry that begins with the whole prompt.
        {"draw me", QStringLiteral("creative")},
        // A long prompt matches an entry that begins with its first 40 characters.
        {"draw me a picture of a dog on a skateboard somewhere else", QStringLiteral("creative")},
        {"draw me a picture of a dog on a skatebox", std::nullopt},
        // Fewer than 6 characters never gets a suggestion, even on an exact entry.
        {"hello", std::nullopt},
        {"  hello ", std::nullopt},
        {"unrelated prompt", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatSelfLearnStore::suggestedIntent(QString::fromUtf8(c.prompt)), c.expected) << c.prompt;
}

TEST_F(ChatSelfLearnStoreTest, FailedEntriesNeverMatchAndNewestWins)
{
    record(QStringLiteral("make a game please"), QStringLiteral("action"));
    record(QStringLiteral("make a game"), QStringLiteral("chat"));
    record(QStringLiteral("make a game now"), QStringLiteral("question"), false);
    // The "chat" entry matches as a prefix of the prompt and is newer than the exact "action"
    // entry, so recency beats exactness.
    EXPECT_EQ(ChatSelfLearnStore::suggestedIntent(QStringLiteral("make a game please")), QStringLiteral("chat"));
    EXPECT_TRUE(ChatSelfLearnStore::learnedConversationOnly(QStringLiteral("make a game please")));

    // Recording the same prompt and kind again moves the entry to the front, which turns the
    // answer from "chat" to "action".
    record(QStringLiteral("make a game please"), QStringLiteral("action"));
    EXPECT_EQ(ChatSelfLearnStore::suggestedIntent(QStringLiteral("make a game please")), QStringLiteral("action"));
    EXPECT_FALSE(ChatSelfLearnStore::learnedConversationOnly(QStringLiteral("make a game please")));
    EXPECT_FALSE(ChatSelfLearnStore::learnedConversationOnly(QStringLiteral("nothing stored like this")));
}

TEST_F(ChatSelfLearnStoreTest, HintsBlockSeparatesCasualAndOtherEntries)
{
    EXPECT_EQ(ChatSelfLearnStore::systemHintsBlock(), QString());
    record(QStringLiteral("failed question"), QStringLiteral("question"), false);
    EXPECT_EQ(ChatSelfLearnStore::systemHintsBlock(), QString());

    record(QStringLiteral("write a poem"), QStringLiteral("creative"));
    record(QStringLiteral("swap the model"), QStringLiteral("action"), true, QStringLiteral("casual"));
    record(QStringLiteral("how are you"), QStringLiteral("chat"));

    // Newest first within each group. "swap the model" is listed as casual because of its tone,
    // although its kind is "action"; the entries in the other group show their kind after an
    // arrow.
    const QStringList expected{
        QString(),
        QStringLiteral("RECENT CHAT PATTERNS (learned on this computer \u2014 match tone and stay conversational for similar messages):"),
        QStringLiteral("Casual / chat-style prompts (reply naturally, no tools unless they explicitly ask to build):"),
        QStringLiteral("- \"how are you\u2026\""),
        QStringLiteral("- \"swap the model\u2026\""),
        QStringLiteral("- \"write a poem\u2026\" \u2192 creative"),
    };
    EXPECT_EQ(hintLines(), expected);
    // Creative counts as a conversation even though it is not shown as casual.
    EXPECT_TRUE(ChatSelfLearnStore::learnedConversationOnly(QStringLiteral("write a poem about cats")));
}

TEST_F(ChatSelfLearnStoreTest, HintsBlockShowsAtMostSixCasualAndFourOtherOfTheRecentTwelve)
{
    // Fourteen entries in total. The window of 12 drops casual prompts 1 and 0; action prompts 1
    // and 0 are inside the window but beyond the four places of their group.
    for (int i = 0; i < 8; ++i)
        record(QStringLiteral("casual prompt %1").arg(i), QStringLiteral("chat"));
    for (int i = 0; i < 6; ++i)
        record(QStringLiteral("action prompt %1").arg(i), QStringLiteral("action"));

    const QStringList lines = hintLines();
    // Title, casual title, 6 casual, 4 other.
    ASSERT_EQ(lines.size(), 1 + 1 + 1 + 6 + 4);
    // The 12 recent entries: actions 5..0 and casual 7..2.
    EXPECT_EQ(lines[3], QStringLiteral("- \"casual prompt 7\u2026\""));
    EXPECT_EQ(lines[8], QStringLiteral("- \"casual prompt 2\u2026\""));
    EXPECT_EQ(lines[9], QStringLiteral("- \"action prompt 5\u2026\" \u2192 action"));
    EXPECT_EQ(lines[12], QStringLiteral("- \"action prompt 2\u2026\" \u2192 action"));
}

TEST_F(ChatSelfLearnStoreTest, OnlyOtherEntriesHaveNoCasualTitle)
{
    for (int i = 0; i < 5; ++i)
        record(QStringLiteral("action prompt %1").arg(i), QStringLiteral("action"));
    // With no casual entry the casual title is left out too, so the entries start at index 2
    // instead of 3. Action prompt 0 is the fifth and falls away.
    const QStringList lines = hintLines();
    ASSERT_EQ(lines.size(), 2 + 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("RECENT CHAT PATTERNS")));
    EXPECT_EQ(lines[2], QStringLiteral("- \"action prompt 4\u2026\" \u2192 action"));
}

TEST_F(ChatSelfLearnStoreTest, UndecodableFileReadsEmptyAndIsReplacedByTheNextRecord)
{
    // This is valid JSON, but the entry has no recordedAt. That one missing key makes the whole
    // file count as undecodable, whereas a missing tone is allowed.
    const QByteArray damaged = R"([{"promptPrefix":"hello there","intentKind":"chat","success":true}])";
    ASSERT_TRUE(writeTestFile(filePath(), damaged));
    EXPECT_EQ(ChatSelfLearnStore::systemHintsBlock(), QString());
    EXPECT_EQ(ChatSelfLearnStore::suggestedIntent(QStringLiteral("hello there")), std::nullopt);

    record(QStringLiteral("new prompt"), QStringLiteral("chat"));
    const QList<Entry> entries = ChatSelfLearnStore::load();
    // One entry, not two: nothing from the damaged file is carried over into the new one.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].promptPrefix, QStringLiteral("new prompt"));
    // The damaged content was kept aside, not destroyed.
    const QStringList aside = QDir(PlatformPaths::applicationSupport())
                                  .entryList({QStringLiteral("chat-self-learn.json.damaged-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 1);
}

} // namespace
