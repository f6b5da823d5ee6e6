/*
 * Checks the bar that tells the user which project folder a chat is tied to. The first two tests
 * cover its static rules: when the chat's folder and the sidebar's count as different, and how a
 * folder is named. The last one builds the bar, changes its fields and reads which rows are
 * hidden, so it shows those rules at work in the view.
 */
#include "views/chat/ChatProjectContextBar.h"

#include "views/common/LineClampedLabel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

TEST(ChatProjectContextBarRules, MismatchComparesTheTwoTextsExactly)
{
    // Both folders are optional, and an empty text is tried as well as an absent one: in either
    // case there is nothing to compare and so no mismatch.
    struct Case {
        const char* name;
        std::optional<QString> project;
        std::optional<QString> workspace;
        bool mismatch;
    };
    // The texts are compared without any path clean-up, so a trailing slash or a different letter
    // case is already a mismatch.
    const QList<Case> cases{
        {"same", QStringLiteral("/p/App"), QStringLiteral("/p/App"), false},
        {"different", QStringLiteral("/p/App"), QStringLiteral("/p/Other"), true},
        {"trailingSlash", QStringLiteral("/p/App"), QStringLiteral("/p/App/"), true},
        {"letterCase", QStringLiteral("/p/App"), QStringLiteral("/p/app"), true},
        {"noWorkspace", QStringLiteral("/p/App"), std::nullopt, false},
        {"emptyWorkspace", QStringLiteral("/p/App"), QString(), false},
        {"noProject", std::nullopt, QStringLiteral("/p/App"), false},
        {"emptyProject", QString(), QStringLiteral("/p/App"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatProjectContextBar::workspaceMismatch(c.project, c.workspace), c.mismatch) << c.name;
}

TEST(ChatProjectContextBarRules, ProjectLineNamesTheLastComponentOrHome)
{
    EXPECT_EQ(ChatProjectContextBar::projectLine(std::nullopt), QStringLiteral("Chat project: Home"));
    // Only an absent project reads as Home. An empty text counts as a project with an empty name,
    // which leaves the line ending after the colon.
    EXPECT_EQ(ChatProjectContextBar::projectLine(QString()), QStringLiteral("Chat project: "));
    EXPECT_EQ(ChatProjectContextBar::projectLine(QStringLiteral("/Users/me/DUZIVE/Projects/Tally")),
              QStringLiteral("Chat project: Tally"));
    // A trailing slash is skipped when naming a folder, although the mismatch rule treats it as a
    // difference. The root has no component to fall back on and stays "/".
    EXPECT_EQ(ChatProjectContextBar::lastPathComponent(QStringLiteral("/p/App/")), QStringLiteral("App"));
    EXPECT_EQ(ChatProjectContextBar::lastPathComponent(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(ChatProjectContextBar::lastPathComponent(QStringLiteral("App")), QStringLiteral("App"));
}

struct ChatBarShown {
    bool noProject;
    bool path;
    bool mismatch;
};

// Reads each row's own hidden flag. Unlike isVisible(), that flag does not depend on whether the
// window is shown.
ChatBarShown chatBarRows(const ChatProjectContextBar& bar)
{
    return {!bar.noProjectWarning()->isHidden(), !bar.pathLabel()->isHidden(), !bar.mismatchWarning()->isHidden()};
}

TEST(ChatProjectContextBarView, RowsFollowTheLockAndTheSidebarFolder)
{
    // The callback holds a reference to this counter, so it is declared before the bar and
    // outlives it.
    int switches = 0;
    ChatProjectContextBar bar(std::nullopt, QStringLiteral("New chat"), QStringLiteral("/p/Other"),
                              [&switches] { ++switches; });
    bar.resize(420, bar.sizeHint().height());
    bar.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(bar.projectLabel()->text(), QStringLiteral("Chat project: Home"));
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("New chat"));
    EXPECT_EQ(bar.noProjectWarning()->text(),
              QStringLiteral("No project locked — open a folder or pick a chat under a project in Chats sidebar"));
    ChatBarShown shown = chatBarRows(bar);
    EXPECT_TRUE(shown.noProject);
    EXPECT_FALSE(shown.path);
    // The sidebar folder is "/p/Other", but without a project there is nothing for it to differ
    // from.
    EXPECT_FALSE(shown.mismatch);

    // One call replaces project, title and sidebar folder together; the path row takes the place
    // of the missing-project warning.
    bar.setFields(QStringLiteral("/p/App"), QStringLiteral("Login screen"), QStringLiteral("/p/App"));
    shown = chatBarRows(bar);
    EXPECT_FALSE(shown.noProject);
    EXPECT_TRUE(shown.path);
    EXPECT_FALSE(shown.mismatch);
    EXPECT_EQ(bar.pathLabel()->text(), QStringLiteral("/p/App"));

    // Only the trailing slash has changed since the previous call, and that is enough to bring up
    // the warning.
    bar.setFields(QStringLiteral("/p/App"), QStringLiteral("Login screen"), QStringLiteral("/p/App/"));
    EXPECT_TRUE(chatBarRows(bar).mismatch);
    EXPECT_EQ(bar.mismatchWarning()->text(),
              QStringLiteral("Sidebar folder differs from this chat — agent uses the chat project path above"));

    // Long texts: the path wraps to two lines at most, the title to one.
    const QString deep = QStringLiteral("/very/long/folder/name").repeated(20);
    // The path is 22 characters repeated 20 times, 440 in all, and the title 330, so at 300 pixels
    // both need more room than their line limits allow.
    bar.setFields(deep, QStringLiteral("A chat title that goes on and on ").repeated(10), std::nullopt);
    EXPECT_EQ(bar.pathLabel()->displayedLines(300).size(), 2);
    EXPECT_EQ(bar.titleLabel()->displayedLines(300).size(), 1);

    EXPECT_EQ(bar.switchButton()->text(), QStringLiteral("Switch…"));
    QTest::mouseClick(bar.switchButton(), Qt::LeftButton);
    EXPECT_EQ(switches, 1);
    // A second click must call the callback again, so the button is not used up by the first.
    QTest::mouseClick(bar.switchButton(), Qt::LeftButton);
    EXPECT_EQ(switches, 2);
}

} // namespace
