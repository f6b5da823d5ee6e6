/*
 * Opens the real file panels through WidgetDialogs and checks which folder they start in: the home
 * folder when the request names none, otherwise the named one. The helper returns the visible
 * panel and passes the closing function back through its last parameter, so each panel can be
 * inspected and then closed.
 */
#include "views/dialogs/WidgetDialogs.h"

#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <gtest/gtest.h>

namespace {

// The panel the dialogs show for `request`, found among the top-level windows.
QFileDialog* shownPanel(WidgetDialogs& dialogs, const DialogRequest& request, std::function<void()>& close)
{
    close = dialogs.show(request, [](DialogAnswer) {});
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Takes the first visible file panel, so an earlier one must be gone before the next is
        // shown.
        if (auto* panel = qobject_cast<QFileDialog*>(window); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

class WidgetDialogsTest : public TestHomeFixture {};

} // namespace

TEST_F(WidgetDialogsTest, PanelsWithoutAStartFolderOpenInTheHomeFolder)
{
    WidgetDialogs dialogs;
    for (const DialogRequest::Kind kind :
         {DialogRequest::Kind::openFolder, DialogRequest::Kind::openFile, DialogRequest::Kind::openItems}) {
        DialogRequest request;
        request.kind = kind;
        request.title = QStringLiteral("Choose");
        std::function<void()> close;
        QFileDialog* panel = shownPanel(dialogs, request, close);
        ASSERT_TRUE(panel) << int(kind);
        // Not the folder the program happened to be started from.
        EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(QDir::homePath()).canonicalPath()) << int(kind);
        // Closing and then running the events clears this panel away before the next kind is
        // opened.
        close();
        QApplication::processEvents();
    }

    DialogRequest named;
    named.kind = DialogRequest::Kind::openFolder;
    named.startFolder = testHome.path("Projects");
    // The folder is made first because canonicalPath() resolves only paths that exist.
    QDir().mkpath(named.startFolder);
    std::function<void()> close;
    QFileDialog* panel = shownPanel(dialogs, named, close);
    ASSERT_TRUE(panel);
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(named.startFolder).canonicalPath());
    close();
}
