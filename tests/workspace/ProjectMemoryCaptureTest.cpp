/*
 * Feeds chat messages to the project memory and checks three results together: the confirmation
 * lines returned, the rules read back from disk and whether a file was written at all. A message
 * is searched for trigger phrases and, if it has a memory word, for bullets; what is found is
 * merged into the stored memory without duplicates. The fixture's helpers flatten that memory into
 * pairs of kind and text and count log lines, so that the expectations stay short.
 */
#include "services/workspace/ProjectMemoryStore.h"

#include "platform/PathText.h"
#include "services/foundation/StudioLog.h"
#include "ProjectMemoryFixture.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using ProjectMemoryStore::Entry;
using ProjectMemoryStore::EntryKind;
using ProjectMemoryStore::Memory;

using CapturedRules = QList<std::pair<EntryKind, QString>>;

class ProjectMemoryCaptureTest : public ProjectMemoryFixture {
protected:
    QString file() const { return ProjectMemoryStore::memoryFilePath(root); }

    // Joins the lists in a fixed order: tasks, restrictions, do-nots, notes. Expected rules have
    // to be written in that order, and within one list in stored order.
    static CapturedRules stored(const Memory& memory)
    {
        CapturedRules rules;
        for (const QList<Entry>* list : {&memory.tasks, &memory.restrictions, &memory.doNot, &memory.notes}) {
            for (const Entry& entry : *list)
                rules.append({entry.kind, entry.text});
        }
        return rules;
    }

    // Counts exact matches at INFO level by adding each comparison as 0 or 1. Callers compare with
    // an earlier count, since the log may already hold the same message.
    static int logged(const QString& message)
    {
        int count = 0;
        for (const StudioLogEntry& entry : StudioLog::entries())
            count += entry.level == QLatin1String("INFO") && entry.message == message;
        return count;
    }
};

TEST_F(ProjectMemoryCaptureTest, MessagesBecomeRulesAndTheirConfirmation)
{
    struct Case {
        const char* label;
        QString message;
        CapturedRules rules;
        // No value means the message held no rule, so there is nothing to confirm.
        std::optional<QString> lines;
    };
    // Longer than both limits: 2100 characters are stored as 2000, and the confirmation line shows
    // 120.
    const QString longRule = QString(2100, QLatin1Char('x'));
    // Phrases are taken before bullets. In the "never touch styles.css" case the phrase gives
    // "styles.css" first, then both bullets follow with their whole text, as do-nots because the
    // message forbids something. In the "memorize" case only "- serif headings" counts: "-no
    // space" lacks the space, "-" has no text and "plain" has no bullet.
    const Case cases[] = {
        {"a task", "The task is: build a shop", {{EntryKind::task, "build a shop"}}, "[task] build a shop"},
        {"a restriction after its dash", "Rules: - tabs only", {{EntryKind::restriction, "tabs only"}},
         "[restriction] tabs only"},
        {"overlapping phrases give one rule each", "Don't change the header color",
         {{EntryKind::doNot, "change the header color"}, {EntryKind::doNot, "the header color"}},
         "[doNot] change the header color\n[doNot] the header color"},
        {"a note, the colon dropped", "Remember this: use tabs", {{EntryKind::note, "use tabs"}},
         "[note] use tabs"},
        {"an em dash dropped, original case kept", "KEEP IN MIND \u2014 Blue Buttons",
         {{EntryKind::note, "Blue Buttons"}}, "[note] Blue Buttons"},
        {"bullets of a forbidding message are do-nots", "Remember:\n- keep the logo\n  \u2022 never touch styles.css",
         {{EntryKind::doNot, "styles.css"}, {EntryKind::doNot, "keep the logo"},
          {EntryKind::doNot, "never touch styles.css"}},
         "[doNot] styles.css\n[doNot] keep the logo\n[doNot] never touch styles.css"},
        {"bullets are notes otherwise, without the bullet trigger", "Please memorize:\r\n- serif headings\r\n-no space\r\n-\r\nplain",
         {{EntryKind::note, "serif headings"}}, "[note] serif headings"},
        {"bullets need a memory word", "- keep the logo", {}, std::nullopt},
        {"a bullet repeating a phrase's rule is dropped", "- tabs\nremember this: tabs", {{EntryKind::note, "tabs"}},
         "[note] tabs"},
        {"a phrase with nothing after it", "remember this", {}, std::nullopt},
        {"no trigger at all", "add a search box", {}, std::nullopt},
        {"a long rule keeps 2000 characters, its line 120", "goal: " + longRule,
         {{EntryKind::task, longRule.left(2000)}}, "[task] " + longRule.left(120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts without a file; otherwise rules of earlier cases would be loaded along
        // with its own.
        QFile::remove(file());
        EXPECT_EQ(ProjectMemoryStore::capture(c.message, root), c.lines);
        // Takes no root: the lines come from the message alone, whatever is already stored.
        EXPECT_EQ(ProjectMemoryStore::confirmationLines(c.message), c.lines);
        EXPECT_EQ(stored(ProjectMemoryStore::load(root)), c.rules);
        EXPECT_EQ(QFileInfo::exists(file()), !c.rules.isEmpty());
    }
}

TEST_F(ProjectMemoryCaptureTest, RepeatedRulesStayOneEntryOfTheirFirstKind)
{
    const QString first = QStringLiteral("[doNot] touch the footer");
    ASSERT_EQ(ProjectMemoryStore::capture(QStringLiteral("do not touch the footer"), root), first);
    // The number counts the rules found in the message, not those newly stored, so a pure repeat
    // also logs 1.
    const QString log = QStringLiteral("Project memory saved 1 item(s) at ") + root;
    // Taken after the first capture, so the two repeats below must raise it by exactly two.
    const int before = logged(log);

    // Sent again, and later as a note: still confirmed and logged, never stored twice.
    EXPECT_EQ(ProjectMemoryStore::capture(QStringLiteral("Do not touch the footer"), root),
              QStringLiteral("[doNot] touch the footer"));
    // Differs from the stored rule in case and kind. Neither makes it new, so the first do-not
    // stays as it was, while the confirmation shows the kind and spelling just sent.
    EXPECT_EQ(ProjectMemoryStore::capture(QStringLiteral("keep in mind: TOUCH THE FOOTER"), root),
              QStringLiteral("[note] TOUCH THE FOOTER"));
    EXPECT_EQ(logged(log), before + 2);

    const Memory memory = ProjectMemoryStore::load(root);
    EXPECT_EQ(stored(memory), (CapturedRules{{EntryKind::doNot, QStringLiteral("touch the footer")}}));

    // Read back raw: compact, keyed as before.
    QFile raw(file());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    // QJsonObject returns its keys sorted, hence the alphabetical order. All four are written even
    // though three of the lists are empty.
    EXPECT_EQ(json.keys(), (QStringList{"doNot", "notes", "restrictions", "tasks"}));
    EXPECT_EQ(Memory::fromJson(json), memory);
}

TEST_F(ProjectMemoryCaptureTest, NothingIsWrittenWithoutARootOrARule)
{
    // The first call has a rule but no root, the second a root but no rule.
    EXPECT_EQ(ProjectMemoryStore::capture(QStringLiteral("remember this: tabs"), QString()), std::nullopt);
    EXPECT_EQ(ProjectMemoryStore::capture(QStringLiteral("make it faster"), root), std::nullopt);
    // The fixture makes only the project folder, so even an empty folder for the memory file would
    // show that something was written.
    EXPECT_FALSE(QFileInfo::exists(PathText::parent(file())));
}

TEST_F(ProjectMemoryCaptureTest, ADamagedMemoryIsKeptAsideBeforeItIsReplaced)
{
    // JSON cut off in the middle of a list, which cannot be parsed.
    ASSERT_TRUE(writeTestFile(file(), QByteArray("{\"tasks\": [")));
    // Capture still succeeds, starting from an empty memory.
    ASSERT_EQ(ProjectMemoryStore::capture(QStringLiteral("goal: ship"), root), QStringLiteral("[task] ship"));
    EXPECT_EQ(stored(ProjectMemoryStore::load(root)), (CapturedRules{{EntryKind::task, QStringLiteral("ship")}}));

    // The end of the copy's name varies, so it is found by pattern.
    const QStringList aside = QDir(PathText::parent(file())).entryList({QStringLiteral("project-memory.json.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile copy(PathText::join(PathText::parent(file()), aside.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy keeps the damaged bytes unchanged, so whatever was in them can still be recovered
    // by hand.
    EXPECT_EQ(copy.readAll(), QByteArray("{\"tasks\": ["));
}

} // namespace
