/*
 * Clicks the real buttons of the general settings page and checks what they leave in the chat
 * store, the project registry and on disk, with scripted answers in place of message boxes. The
 * page works on stores owned by the fixture, so a test can fill them before a click and read them
 * back afterwards. An answer has to be set before the click that asks for it, and deletions are
 * awaited by processing events, since their effects need not be there when click() returns.
 */
#include "platform/PathText.h"
#include "services/chat/ChatSessionRecord.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedDialogs.h"
#include "support/StudioStoresFixture.h"
#include "support/TestChatMessage.h"
#include "views/settings/GeneralSettingsPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class GeneralSettingsPageTest : public StudioStoresFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        engine.sessions().setSessionStore(&chats);
        engine.serviceNotices().bindDistributionNotifications();
        page = std::make_unique<GeneralSettingsPage>(prefs, chats, projects);
    }
    void TearDown() override
    {
        // The page goes first because it was built on the stores. The engine comes from the base
        // class and outlives chats, a member of this one, so its pointer to chats has to be
        // withdrawn here.
        page.reset();
        engine.sessions().setSessionStore(nullptr);
        DuziveInstallLayout::resetForTesting();
    }

    // Finds a button by its exact label, including the single … character, and gives null when
    // none matches. A label changed on the page has to be changed in the callers too.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Makes a project folder holding just an empty README.md and returns its path. Nothing is
    // registered, so a test that needs a registry entry adds the path itself. Without a parent the
    // folder goes under the projects root.
    QString projectFolder(const QString& name, const QString& parent = {}) const
    {
        const QString path = PathText::join(parent.isEmpty() ? DuziveInstallLayout::projectsRoot() : parent, name);
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/README.md"));
        file.open(QIODevice::WriteOnly);
        return path;
    }

    ScriptedDialogs::Scope dialogs;
    ChatSessionStore chats;
    SubProjectStore subProjects;
    // Holds a pointer to subProjects, which is therefore declared before it and destroyed after
    // it.
    ProjectRegistry projects{nullptr, &subProjects};
    std::unique_ptr<GeneralSettingsPage> page;
};

} // namespace

TEST_F(GeneralSettingsPageTest, TheVersionLineNamesVersionAndBuildOrAQuestionMark)
{
    EXPECT_EQ(GeneralSettingsPage::versionLine("2.4", "311"),
              "DUZIVE 2.4 (build 311) — tools on this computer, AI on your servers.");
    // Each part falls back to the question mark by itself: a known version is kept when only the
    // build is empty.
    EXPECT_EQ(GeneralSettingsPage::versionLine("2.4", ""), "DUZIVE 2.4 (build ?) — tools on this computer, AI on your servers.");
    EXPECT_EQ(GeneralSettingsPage::versionLine("", ""), "DUZIVE ? (build ?) — tools on this computer, AI on your servers.");
}

TEST_F(GeneralSettingsPageTest, ClearAllChatsEmptiesTheHistoryAndTheEngineChatOnlyWhenConfirmed)
{
    const QUuid session = QUuid::createUuid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    chats.setIndex({ChatSessionRecord{session, QString(), QStringLiteral("Hello"), now, now}});
    chats.saveMessages({testStoredChatMessage("user", "hello", now)}, session);
    engine.sessions().appendChatMessage(ChatMessageRole::user, QStringLiteral("hello"));
    const QString project = projectFolder(QStringLiteral("Keep"));
    ASSERT_EQ(chats.index().size(), 1);

    dialogs->answerQuestion(false);
    button(QStringLiteral("Clear All Chats…"))->click();
    ASSERT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    const ScriptedDialogs::Asked asked = dialogs->asked(ScriptedDialogs::Kind::Question).first();
    EXPECT_EQ(asked.title, "Clear all chats?");
    EXPECT_EQ(asked.message, "Deletes every saved chat session. Projects on disk are not affected.");
    EXPECT_EQ(asked.buttons, (QStringList{"Clear All", "Cancel"}));
    EXPECT_EQ(chats.index().size(), 1);
    EXPECT_FALSE(engine.live().messages().isEmpty());

    dialogs->answerQuestion(true);
    button(QStringLiteral("Clear All Chats…"))->click();
    EXPECT_TRUE(processEventsUntil([&] { return engine.live().messages().isEmpty(); }));
    // A second store shows what a new reader finds rather than what chats holds in memory. Other
    // records are allowed; only the old id must be gone.
    ChatSessionStore reread;
    for (const ChatSessionRecord& record : reread.index())
        EXPECT_NE(record.id, session);
    EXPECT_FALSE(QFileInfo::exists(PathText::join(chats.baseDir(), session.toString(QUuid::WithoutBraces) + ".json")));
    EXPECT_TRUE(QFileInfo::exists(project));
}

TEST_F(GeneralSettingsPageTest, DeleteAllShowsTheAlertOnlyForAFailure)
{
    QPushButton* deleteAll = button(QStringLiteral("Delete All Projects from Disk…"));

    // Cancelled: nothing goes.
    const QString ledger = projectFolder(QStringLiteral("Ledger"));
    projects.setProjects({{QStringLiteral("Ledger"), ledger, QStringLiteral("apple_app"), QDateTime::currentDateTimeUtc()}});
    dialogs->answerQuestion(false);
    deleteAll->click();
    EXPECT_TRUE(QFileInfo::exists(ledger));
    EXPECT_EQ(projects.projects().size(), 1);

    // Success: the folder goes and no alert follows.
    dialogs->answerQuestion(true);
    deleteAll->click();
    // The enabled button is awaited as well as the empty list, because click() does nothing on a
    // disabled button and the next step clicks it again.
    EXPECT_TRUE(processEventsUntil([&] { return deleteAll->isEnabled() && projects.projects().isEmpty(); }));
    EXPECT_FALSE(QFileInfo::exists(ledger));
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Alert).isEmpty());

    // An inner project gone with its outer one by its turn fails: the report is shown.
    const QString outer = projectFolder(QStringLiteral("Outer"));
    const QString inner = projectFolder(QStringLiteral("Inner"), outer);
    projects.setProjects({{QStringLiteral("Outer"), outer, QStringLiteral("apple_app"), QDateTime::fromSecsSinceEpoch(1'700'000'000)},
                          {QStringLiteral("Inner"), inner, QStringLiteral("apple_app"), QDateTime::fromSecsSinceEpoch(1'600'000'000)}});
    dialogs->answerQuestion(true);
    deleteAll->click();
    EXPECT_TRUE(processEventsUntil([&] { return !dialogs->asked(ScriptedDialogs::Kind::Alert).isEmpty(); }));
    const ScriptedDialogs::Asked alert = dialogs->asked(ScriptedDialogs::Kind::Alert).first();
    EXPECT_EQ(alert.title, "Could not delete all projects");
    EXPECT_TRUE(alert.message.startsWith("Deleted with errors:")) << alert.message.toStdString();
    EXPECT_TRUE(deleteAll->isEnabled());
}

TEST_F(GeneralSettingsPageTest, ALateResultForAClosedWindowIsDropped)
{
    const QString ledger = projectFolder(QStringLiteral("Ledger"));
    projects.setProjects({{QStringLiteral("Ledger"), ledger, QStringLiteral("apple_app"), QDateTime::currentDateTimeUtc()}});
    dialogs->answerQuestion(true);
    button(QStringLiteral("Delete All Projects from Disk…"))->click();
    // The test processes no events between the click and this line, so the page is gone before a
    // queued result could reach it. The deletion must finish all the same; projects and dialogs
    // belong to the fixture and can still be read.
    page.reset();
    EXPECT_TRUE(processEventsUntil([&] { return projects.projects().isEmpty(); }));
    EXPECT_FALSE(QFileInfo::exists(ledger));
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Alert).isEmpty());
}
