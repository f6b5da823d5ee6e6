/*
 * Checks, character for character, the text that describes a project to the agent: its root, the
 * stored project memory, the top-level listing and the open file. Each test prepares memory
 * entries or a single active tab and then compares the whole string for a mode and a root. Memory
 * goes through ProjectMemoryStore on disk, while the text of the open file comes from the tab, so
 * no such file has to exist. The parts have a fixed order, and a part with nothing to say leaves
 * no heading behind.
 */
#include "ProjectMemoryFixture.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/ProjectMemoryStore.h"
#include "services/workspace/WorkspaceStore.h"

#include <QFile>

namespace {

// The expected wording is written out here and not taken from the code under test, so a change to
// the text has to be repeated in these two constants.
const QString kMemoryHeading =
    QStringLiteral("PROJECT MEMORY (user-set — obey in EVERY chat for this project; never ignore):");
const QString kAuthority = QStringLiteral(
    "USER AUTHORITY: Implement the user's exact idea for this project. Do not substitute your own design unless "
    "they say \"design it yourself\", \"you decide\", or \"surprise me\".\n"
    "Before write_file/edit_file that might conflict: quote the matching rule, explain why change is needed, ask "
    "whether to override or skip.");

class WorkspaceStoreAgentContextTest : public ProjectMemoryFixture {
protected:
    void SetUp() override
    {
        // The base class has to run first because `root` is used right after it. The file and
        // folder made here are the ones the listing test expects to see.
        ProjectMemoryFixture::SetUp();
        ASSERT_TRUE(writeTestFile(root + "/Package.swift", "// swift-tools-version:5.9\n"));
        ASSERT_TRUE(QDir().mkpath(root + "/Sources"));
    }

    static ProjectMemoryStore::Entry entry(ProjectMemoryStore::EntryKind kind, const QString& text)
    {
        return {QUuid::createUuid(), kind, text, QDateTime::currentDateTimeUtc()};
    }

    // Builds a tab in memory without touching the disk. The diff flag leaves the address in place,
    // so a diff tab differs from a file tab by the flag alone.
    EditorTab tab(const QString& path, const QString& text, bool diff = false)
    {
        EditorTab made;
        made.id = QUuid::createUuid();
        made.url = QUrl::fromLocalFile(path);
        made.title = QFileInfo(path).fileName();
        made.text = text;
        made.isDiff = diff;
        return made;
    }

    // Replaces all tabs with this one. The list is set before the active id, so that the id refers
    // to a tab that is already there.
    void select(const EditorTab& selected)
    {
        workspace.setTabs({selected});
        workspace.setActiveTabID(selected.id);
    }

    // The order matters: prefs is built from defaults, and workspace from both.
    UserDefaults defaults{home.path(QStringLiteral("context-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
};

TEST_F(WorkspaceStoreAgentContextTest, MemoryBlockListsEachKindUnderItsTitle)
{
    using Kind = ProjectMemoryStore::EntryKind;
    // Three ways to have no memory: a project without a memory file, no project at all, and an
    // empty path.
    EXPECT_FALSE(ProjectMemoryStore::contextBlock(root).has_value());
    EXPECT_FALSE(ProjectMemoryStore::contextBlock(std::nullopt).has_value());
    EXPECT_FALSE(ProjectMemoryStore::contextBlock(QString()).has_value());

    ProjectMemoryStore::Memory memory;
    memory.append(entry(Kind::task, "Ship the checkout"));
    memory.append(entry(Kind::doNot, "touch Package.swift"));
    memory.append(entry(Kind::note, "uses SwiftUI"));
    memory.append(entry(Kind::note, "dark mode first"));
    ProjectMemoryStore::save(root, memory);

    // Entries are grouped by kind and keep the order in which they were added, so both notes share
    // one heading. No restriction was added, and its heading is missing altogether.
    EXPECT_EQ(ProjectMemoryStore::contextBlock(root),
              kMemoryHeading + "\nTasks / goals:\n  • Ship the checkout\n"
                  "Do NOT (user forbade — cite before any conflicting edit):\n  • touch Package.swift\n"
                  "Notes:\n  • uses SwiftUI\n  • dark mode first\n"
                  + kAuthority);

    // A file that cannot be read counts as no memory.
    ASSERT_TRUE(writeTestFile(ProjectMemoryStore::memoryFilePath(root), R"({"tasks": [], "restrictions": []})"));
    EXPECT_FALSE(ProjectMemoryStore::contextBlock(root).has_value());
}

TEST_F(WorkspaceStoreAgentContextTest, FastAndMaxContextOfAProject)
{
    ProjectMemoryStore::Memory memory;
    memory.append(entry(ProjectMemoryStore::EntryKind::restriction, "only iOS 17"));
    ProjectMemoryStore::save(root, memory);
    // Reading the optional directly relies on the save just before it, which guarantees at least
    // one entry.
    const QString memoryBlock = *ProjectMemoryStore::contextBlock(root);

    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::fast, root), "Project root: " + root + "\n" + memoryBlock);
    // Max mode adds the top-level listing after the memory, hidden folders included.
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::max, root),
              "Project root: " + root + "\n" + memoryBlock + "\nProject tree (top level):\n📁 .vodozev\n📄 "
                  "Package.swift\n📁 Sources");
    // A folder that cannot be listed gives the listing's error text.
    const QString missing = home.path("Projects/Gone");
    // The missing folder has no memory either, so the tree heading follows the root line directly.
    // Only the start is compared because the rest of the error text is not fixed here.
    EXPECT_TRUE(workspace.projectContextForAgent(AgentMode::max, missing)
                    .startsWith("Project root: " + missing + "\nProject tree (top level):\nError: "));
}

TEST_F(WorkspaceStoreAgentContextTest, ProjectFolderComesFromTheCallerOrTheOpenFolder)
{
    // Nothing open, nothing given: no context at all.
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::max, std::nullopt), "");

    // A folder the workspace may show (inside the install's projects folder).
    const QString inside = home.home() + "/DUZIVE/Projects/Storefront";
    ASSERT_TRUE(QDir().mkpath(inside));
    workspace.openFolder(QUrl::fromLocalFile(inside), false, false);
    // std::nullopt means "use the open folder", which is different from the empty path passed
    // further down.
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::fast, std::nullopt), "Project root: " + inside);
    // An empty folder given by the caller leaves the project out even with a folder open.
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::max, QString()), "");
}

TEST_F(WorkspaceStoreAgentContextTest, OpenFileIsCutByModeInCharacters)
{
    const QString path = root + "/Sources/App.swift";
    // 10,000 characters of two UTF-16 units each.
    const QString text = QStringLiteral("😀").repeated(10'000);
    select(tab(path, text));

    const QString fast = workspace.projectContextForAgent(AgentMode::fast, QString());
    EXPECT_EQ(fast, "Open file: " + path + "\nOpen file content:\n```\n" + QStringLiteral("😀").repeated(8'000)
                        + "\n```");
    const QString max = workspace.projectContextForAgent(AgentMode::max, QString());
    // Max mode keeps all 10,000 characters, so its limit lies at or above that number.
    EXPECT_EQ(max, "Open file: " + path + "\nOpen file content:\n```\n" + text + "\n```");

    // With a project, the file follows the project block.
    select(tab(path, "let x = 1"));
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::fast, root),
              "Project root: " + root + "\nOpen file: " + path + "\nOpen file content:\n```\nlet x = 1\n```");
}

TEST_F(WorkspaceStoreAgentContextTest, DiffTabsAndTabsWithoutAFileAddNothing)
{
    // This tab has a file address and text, so the diff flag alone is what keeps it out of the
    // context.
    select(tab(root + "/Package.swift", "diff text", /*diff=*/true));
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::fast, QString()), "");

    EditorTab untitled = tab(root + "/x", "scratch");
    untitled.url.reset();
    select(untitled);
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::fast, QString()), "");

    // A PDF tab gives its path and an empty content block.
    EditorTab pdf = tab(root + "/Docs/guide.pdf", QString());
    pdf.isPDF = true;
    select(pdf);
    // The empty text still gets its own line between the fences, which explains the two line
    // breaks in a row.
    EXPECT_EQ(workspace.projectContextForAgent(AgentMode::fast, QString()),
              "Open file: " + root + "/Docs/guide.pdf\nOpen file content:\n```\n\n```");
}

} // namespace
