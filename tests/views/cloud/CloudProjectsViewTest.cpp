/*
 * Drives the cloud projects panel through its buttons and rows against a fake server, then checks
 * status lines, row texts, dialogs, requests and the opened workspace. Work finishes
 * asynchronously, so a test clicks, runs the event loop until a status arrives or the panel is no
 * longer busy, and only then compares. Status lines accumulate in one list in the order they are
 * emitted, so tests clear it or count on from earlier entries. The fixture resets process-wide
 * singletons before and after each test, which keeps one test's sync state out of the next.
 */
#include "views/cloud/CloudProjectsView.h"

#include "platform/WorkPool.h"
#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "support/EventLoopWait.h"
#include "support/FakeVendorCloud.h"
#include "support/QuietProjectDocs.h"
#include "support/ScriptedDialogs.h"
#include "support/StudioStoresFixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class CloudProjectsViewTest : public StudioStoresFixture {
protected:
    QuietProjectDocs quietDocs;
    ScriptedDialogs::Scope dialogs;

    // Members are initialised before this body runs, so the fake server already has its address
    // here although it is declared further down. Both server bases point to it, so either built-in
    // profile reaches the fake.
    CloudProjectsViewTest()
    {
        DuziveInstallLayout::resetForTesting();
        CloudProjectSync::shared().resetForTesting();
        DuziveServerBases::lanServer.set(vendor.baseUrl());
        DuziveServerBases::cloud.set(vendor.baseUrl());
        DuziveServerStore::shared().setServers({DuziveServerProfile::builtInCloud(), DuziveServerProfile::builtInLan()});
        QDir().mkpath(DuziveInstallLayout::projectsRoot());
        // "shop" has version 3 and two files, while "blank" has version 0 and none. The row test
        // relies on this contrast for the version line.
        vendor.addProject({"shop", "Shop", "web", 3, {{"a.txt", "A"}, {"b.txt", "B"}}});
        vendor.addProject({"blank", "Blank", "multi", 0, {}});
    }
    ~CloudProjectsViewTest() override
    {
        // The order matters. The view goes first because its status handler writes to this
        // fixture, then pool jobs finish, then queued events are delivered, and only after that
        // are the singletons reset, so late work cannot touch fresh state.
        view.reset();
        WorkPool::pool()->waitForDone();
        QCoreApplication::processEvents();
        CloudProjectSync::shared().resetForTesting();
        DuziveInstallLayout::resetForTesting();
    }

    // Waits for exactly the two seeded projects, so a test that adds another must do so after this
    // call. The status handler is connected before show() so that lines emitted during the first
    // load are recorded too.
    CloudProjectsView& showView()
    {
        view = std::make_unique<CloudProjectsView>(workspace);
        view->resize(320, 600);
        QObject::connect(view.get(), &CloudProjectsView::statusChanged, [this](const QString& s) { statuses << s; });
        view->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(processEventsUntil([&] { return view->projects().size() == 2; }));
        return *view;
    }
    // Returns at once if nothing has started yet, so it suits only actions that make the panel
    // busy during the click. Other tests also wait for a status line.
    bool idle() { return processEventsUntil([&] { return !view->isBusy(); }); }
    // Collects labels whether or not they are visible, so an empty string in an expected list
    // stands for a label without text.
    QStringList rowTexts(const QString& id) const
    {
        QStringList texts;
        for (QLabel* label : view->rowText(id)->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }
    // Scratch folders are named by project id, not by display name: "shop" rather than "Shop".
    QString scratchOf(const QString& id) const { return DuziveInstallLayout::cloudTempRoot() + "/" + id; }

    FakeVendorCloud vendor{QStringLiteral("127.0.0.2")};
    std::unique_ptr<CloudProjectsView> view;
    QStringList statuses;
};

TEST_F(CloudProjectsViewTest, RowsShowTheCatalogueWithAVersionLineOnlyForStoredVersions)
{
    CloudProjectsView& panel = showView();
    EXPECT_EQ(rowTexts("shop"), (QStringList{"Shop", "web", "", "Cloud v3 · 2 files"}));
    EXPECT_EQ(rowTexts("blank"), (QStringList{"Blank", "multi", ""}));
    EXPECT_FALSE(panel.statusLabel()->isVisible());

    // A cloud that cannot be reached empties the list and leaves the status alone.
    vendor.setFault("/api/studio/cloud/projects/list", {});
    panel.refreshButton()->click();
    // The list still holds two projects when the button is clicked, so its becoming empty proves
    // that the refresh has ended.
    ASSERT_TRUE(processEventsUntil([&] { return panel.projects().isEmpty(); }));
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(CloudProjectsViewTest, TheCreateDialogStartsAtMyProjectAndSendsTheTrimmedName)
{
    CloudProjectsView& panel = showView();
    // The answer must be queued before the click that opens the dialog.
    dialogs->answerTextInput(QString("  Notes \n"));
    panel.newProjectButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !statuses.isEmpty() && !panel.isBusy(); }));
    const QList<ScriptedDialogs::Asked> asked = dialogs->asked(ScriptedDialogs::Kind::TextInput);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "New private project");
    EXPECT_EQ(asked[0].values, QStringList{"MyProject"});
    EXPECT_TRUE(asked[0].message.contains(CloudProjectsView::accountOnlyText()));
    EXPECT_EQ(statuses, QStringList{"Created private project: Notes"});
    EXPECT_EQ(panel.projects().size(), 3);

    // Blank names do nothing visible; a refused create says so and keeps the list.
    for (const QString& blank : {QString(""), QString(" \n\t")}) {
        dialogs->answerTextInput(blank);
        panel.newProjectButton()->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(panel.isBusy());
    }
    // One named and two blank attempts make three dialogs, yet the server saw a single create
    // request, so blank names are dropped before anything is sent.
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::TextInput).size(), 3);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::TextInput).last().values, QStringList{"MyProject"});
    EXPECT_EQ(vendor.requests("POST", "/api/studio/cloud/projects/create").size(), 1);
    vendor.setFault("/api/studio/cloud/projects/create", {});
    dialogs->answerTextInput(QString("Other"));
    panel.newProjectButton()->click();
    // The line from the successful create is still in the list, so the refusal is the second
    // entry.
    ASSERT_TRUE(processEventsUntil([&] { return statuses.size() == 2 && !panel.isBusy(); }));
    EXPECT_EQ(statuses.last(), CloudProjectsView::createFailedText());
    EXPECT_EQ(panel.projects().size(), 3);
}

TEST_F(CloudProjectsViewTest, OpeningPullsThenOpensTheScratchFolderAsTheWorkspace)
{
    CloudProjectsView& panel = showView();
    panel.openButton("shop")->click();
    ASSERT_TRUE(idle());
    const QString folder = scratchOf("shop");
    EXPECT_EQ(statuses, (QStringList{"Pulling Shop from cloud…", "Opened at " + folder + " — syncing edits to cloud"}));
    ASSERT_TRUE(workspace.rootURL());
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), folder);

    // A failed open shows why and leaves the workspace.
    statuses.clear();
    vendor.setFault("/api/studio/cloud/projects/pull", {});
    // Clicking the row's text is a second way to open a project, beside its Open button.
    QTest::mouseClick(panel.rowText("blank"), Qt::LeftButton);
    ASSERT_TRUE(idle());
    // The progress line uses the display name "Blank", while the failure line uses the id "blank".
    EXPECT_EQ(statuses, (QStringList{"Pulling Blank from cloud…", "Could not pull blank from cloud"}));
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), folder);
}

TEST_F(CloudProjectsViewTest, BusyGatesOnlyNewOpenAndSync)
{
    CloudProjectsView& panel = showView();
    FakeVendorCloud::Fault slow;
    // The delayed reply is a successful one, so it prolongs the busy period without making the
    // sync fail. The checks below run before the event loop gets a chance to deliver it.
    slow.status = 200;
    slow.delay = 400ms;
    slow.times = 1;
    slow.body = {{"ok", true}, {"files", QJsonObject{{"a.txt", "A"}}}, {"version", 3}};
    vendor.setFault("/api/studio/cloud/projects/pull", slow);
    panel.syncButton("shop")->click();
    ASSERT_TRUE(panel.isBusy());
    EXPECT_FALSE(panel.newProjectButton()->isEnabled());
    EXPECT_FALSE(panel.openButton("blank")->isEnabled());
    EXPECT_FALSE(panel.syncButton("shop")->isEnabled());
    EXPECT_TRUE(panel.refreshButton()->isEnabled());
    EXPECT_TRUE(panel.syncOpenButton()->isEnabled());
    // The row's text still starts another open meanwhile.
    QTest::mouseClick(panel.rowText("blank"), Qt::LeftButton);
    EXPECT_EQ(statuses.last(), "Pulling Blank from cloud…");
    // Four lines are due: one start and one end for each of the two operations. Waiting for idle
    // alone would not show that both had reported.
    ASSERT_TRUE(processEventsUntil([&] { return statuses.size() == 4 && !panel.isBusy(); }));
    EXPECT_EQ(statuses.first(), "Syncing Shop…");
    // Each ends with its own line, in whichever order the two finish.
    const QStringList ends = statuses.mid(2);
    // Two endings are accepted for the sync, since opening the other project overlaps with it.
    EXPECT_EQ(ends.filter(QRegularExpression("^(Synced shop|Pulled latest shop)")).size(), 1)
        << ends.join(" | ").toStdString();
    EXPECT_EQ(ends.filter(QRegularExpression("^Opened at .*/blank — syncing edits to cloud$")).size(), 1)
        << ends.join(" | ").toStdString();
    EXPECT_TRUE(panel.newProjectButton()->isEnabled());
    EXPECT_TRUE(panel.openButton("blank")->isEnabled());
}

TEST_F(CloudProjectsViewTest, SyncOpenProjectNeedsAnOpenScratchFolderAndSyncsListedOrNot)
{
    CloudProjectsView& panel = showView();
    // Nothing open, then an ordinary project folder.
    panel.syncOpenButton()->click();
    const QString ordinary = DuziveInstallLayout::projectsRoot() + "/Plain";
    QDir().mkpath(ordinary);
    workspace.openFolder(QUrl::fromLocalFile(ordinary), false, false);
    panel.syncOpenButton()->click();
    // Two clicks give the same line twice: once with no folder open and once with a folder outside
    // the scratch root.
    EXPECT_EQ(statuses, QStringList(2, CloudProjectsView::noOpenProjectText()));
    EXPECT_FALSE(panel.isBusy());

    // A listed project: exactly what its row's Sync shows.
    statuses.clear();
    // Pulls directly, bypassing the panel, so the scratch folder exists without adding any status
    // line.
    ASSERT_TRUE(QCoro::waitFor(PullToTempWorkspace::openProject("shop", false)).tempRoot);
    workspace.openFolder(QUrl::fromLocalFile(scratchOf("shop")), false, false);
    panel.syncOpenButton()->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(statuses, (QStringList{"Syncing Shop…", "Synced shop: server v3 → temp."}));

    // One the list does not hold: by id, straight to the result, and the list refreshes.
    statuses.clear();
    // Added after the panel loaded its list, so the panel does not know this project when the sync
    // starts.
    vendor.addProject({"later", "Later", "web", 1, {{"l.txt", "L"}}});
    ASSERT_TRUE(QCoro::waitFor(PullToTempWorkspace::openProject("later", false)).tempRoot);
    // The trailing slash checks that the open folder is still recognised as the scratch folder of
    // "later".
    workspace.openFolder(QUrl::fromLocalFile(scratchOf("later") + "/"), false, false);
    panel.syncOpenButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !statuses.isEmpty() && !panel.isBusy(); }));
    EXPECT_EQ(statuses, QStringList{"Synced later: server v1 → temp."});
    // Two seeded projects plus the late one: the sync has also reloaded the list.
    EXPECT_EQ(panel.projects().size(), 3);
}

} // namespace
