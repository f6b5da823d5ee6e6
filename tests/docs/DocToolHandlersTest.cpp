/*
 * Calls the two documentation tools by name, as a chat would, on small projects in a test install.
 * It checks the answer texts, the files written and the audit entry, and that targets outside the
 * workspace are refused with nothing left on disk. The install layout is reset around each test,
 * because it is kept for the whole process and would otherwise still point at an earlier test's
 * home.
 */
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>

namespace {

class DocToolHandlersTest : public TestHomeFixture {
protected:
    DocToolHandlersTest()
    {
        DuziveInstallLayout::resetForTesting();
        declareAllTools(QString());
    }
    ~DocToolHandlersTest() override { DuziveInstallLayout::resetForTesting(); }

    // A project in the install's projects folder with one source file.
    static QString project(const QString& name)
    {
        // Normalised in the same way as workspace paths, so that the paths in the tools' answers
        // can be compared as text.
        const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot() + "/" + name);
        EXPECT_TRUE(writeTestFile(root + "/index.html", "<html></html>\n"));
        return root;
    }

    // Holds the test clock for as long as the fixture lives.
    TestClock::Scope clockScope;
};

TEST_F(DocToolHandlersTest, DocsToolWritesTheSetAndTheProjectPageWithItsPdf)
{
    const QString root = project("Board");
    const ToolResult result
        = ToolExecutor::call("generate_project_docs", {{"path", root}}, std::nullopt, nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, "✅ Docs for Board: 4 MD + 4 PDF\n\n📄 PROJECT.md → " + root + "/PROJECT.md");
    EXPECT_TRUE(QFileInfo::exists(root + "/Docs/files/index.html.md"));
    EXPECT_TRUE(QFileInfo::exists(root + "/PROJECT.md"));
    // The size is checked rather than mere existence, so an empty PDF fails as well.
    EXPECT_GT(QFileInfo(root + "/Board-architecture-architecture.pdf").size(), 0);
    // value(0) gives a default entry when the log is empty, so a missing record fails the
    // comparison instead of crashing.
    EXPECT_EQ(TaskAuditLog::recent(1).value(0).action, "doc_pdf");

    // The chat's project stands in for a missing "path"; a folder that is not there fails.
    const ToolResult missing
        = ToolExecutor::call("generate_project_docs", {}, DuziveInstallLayout::projectsRoot() + "/Gone", nullptr);
    // The call counts as failed although its text still goes on to name a PROJECT.md after the
    // error.
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.text.startsWith("Project not found\n\n📄 PROJECT.md → ")) << missing.text.toStdString();
}

TEST_F(DocToolHandlersTest, PdfToolWritesInsideTheWorkspaceOnly)
{
    const QString root = project("Deck");
    EXPECT_TRUE(ToolExecutor::run("generate_project_pdf", {{"path", root}}, std::nullopt)
                    .startsWith("✅ Architecture PDF → " + root + "/Deck-full-architecture.pdf\nPages: 1"));
    // Here the project comes from the call's root, and save_path replaces the default file name
    // inside the project.
    EXPECT_TRUE(ToolExecutor::run("generate_project_pdf", {{"doc_type", "blocks"}, {"save_path", root + "/out/b.pdf"}}, root)
                    .startsWith("✅ Architecture PDF → " + root + "/out/b.pdf"));

    // A model-chosen file or project outside the workspace is refused before anything is written.
    const QString outside = testHome.path("Elsewhere");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString refusedSave = ToolExecutor::run("generate_project_pdf", {{"path", root}, {"save_path", outside + "/x.pdf"}},
                                                  std::nullopt);
    // The message names the refused file, not the project, which by itself would be allowed.
    EXPECT_EQ(refusedSave, WorkspaceBoundaryGuard::blockWriteMessage(outside + "/x.pdf"));
    // Without a save_path the default file is worked out first, and the refusal names it in full.
    EXPECT_EQ(ToolExecutor::run("generate_project_pdf", {{"path", outside}}, std::nullopt),
              WorkspaceBoundaryGuard::blockWriteMessage(outside + "/Elsewhere-full-architecture.pdf"));
    EXPECT_EQ(ToolExecutor::run("generate_project_docs", {{"path", outside}}, std::nullopt),
              WorkspaceBoundaryGuard::blockWriteMessage(outside));
    // Covers all three refusals at once: not even an empty folder may be left behind.
    EXPECT_TRUE(QDir(outside).isEmpty());
}

} // namespace
