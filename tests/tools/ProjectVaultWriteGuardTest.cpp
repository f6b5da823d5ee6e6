/*
 * Tries to change a project's .vault folder through the real tool dispatcher and checks both the
 * refusal text and the files on disk. SetUp builds two projects with vaults plus an ordinary
 * source file and a replacement file. The first test combines many spellings of a vault path with
 * many tools, the second deals with the folder itself and the folders above it, and the third
 * makes sure that similar names and plain project copies still work. expectVaultsUnchanged is the
 * shared check after the attempts, and the scripted dialogs show whether the user was asked.
 */
#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolDispatcher.h"
#include "support/ScriptedDialogs.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using ToolExecutor::ToolArgs;

namespace {

// The model asks, through the real dispatcher and the real file tools, to change a
// project's vault: the sealed credentials DUZIVE keeps in the project's ".vault" folder.
class ProjectVaultWriteGuardTest : public ToolLayerFixture {
protected:
    // The paths build on one another, so their order matters: projects, then project, vault and
    // sealed. The second project shows that protection is not tied to one folder.
    void SetUp() override
    {
        projects = testHome.home() + QStringLiteral("/DUZIVE/Projects");
        project = projects + QStringLiteral("/App");
        vault = project + QStringLiteral("/.vault");
        sealed = vault + QStringLiteral("/credentials.map.enc");
        other = projects + QStringLiteral("/Other");
        ASSERT_TRUE(writeTestFile(sealed, kSealed));
        ASSERT_TRUE(writeTestFile(other + QStringLiteral("/.vault/credentials.map.enc"), kOtherSealed));
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/evil.bin"), kEvil));
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/src/main.c"), "int main() {}\n"));
    }

    // The marker separates a missing or unreadable file from an empty one, so a deleted vault file
    // cannot pass as unchanged.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QString run(const QString& tool, const ToolArgs& args)
    {
        return ToolExecutor::run(tool, args, std::nullopt);
    }

    // The vault exactly as it was: one sealed file, nothing beside it, the other project's
    // vault too.
    void expectVaultsUnchanged() const
    {
        EXPECT_EQ(contents(sealed), kSealed);
        // Hidden and System make the listing include dot files and broken links, so anything left
        // beside the sealed file shows up as an extra name.
        EXPECT_EQ(QDir(vault).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("credentials.map.enc")});
        EXPECT_EQ(contents(other + QStringLiteral("/.vault/credentials.map.enc")), kOtherSealed);
    }

    // This and the next value both contain "sealed", the text the edit case replaces, so an edit
    // that got through would alter the bytes instead of failing for lack of a match.
    static inline const QByteArray kSealed = QByteArrayLiteral("sealed-vault-bytes-0123456789abcdef");
    static inline const QByteArray kOtherSealed = QByteArrayLiteral("other-sealed-vault-bytes");
    static inline const QByteArray kEvil = QByteArrayLiteral("{\"version\":1,\"entries\":[]}");
    QString projects;
    QString project;
    QString vault;
    QString sealed;
    QString other;
};

} // namespace

// Every spelling of a path inside the vault, with every tool that writes, copies over,
// moves onto or deletes: refused with the vault's text, and nothing changes.
TEST_F(ProjectVaultWriteGuardTest, DisguisedVaultPathsAreRefusedByEveryWritingTool)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->setDefaultQuestionAnswer(true); // the user would allow a delete the gate lets through
    // Three kinds of link: to the vault folder, to the sealed file and to the whole project. The
    // path "creds" does not contain ".vault" at all, so it can be recognised only by following the
    // link.
    ASSERT_TRUE(QFile::link(vault, project + QStringLiteral("/keys")));
    ASSERT_TRUE(QFile::link(sealed, project + QStringLiteral("/creds")));
    ASSERT_TRUE(QFile::link(project, projects + QStringLiteral("/AppLink")));
    // The relative spelling below depends on this process-wide setting: from src, "../.vault"
    // leads to the project's vault.
    ASSERT_TRUE(QDir::setCurrent(project + QStringLiteral("/src")));

    const QString evil = project + QStringLiteral("/evil.bin");
    // The other user's path and the plain map name files this test never creates, so the refusal
    // cannot depend on the target being there.
    const struct {
        const char* spelling;
        QString path;
    } spellings[] = {
        {"as it is", sealed},
        {"with a tilde", QStringLiteral("~/DUZIVE/Projects/App/.vault/credentials.map.enc")},
        {"through ..", project + QStringLiteral("/src/../.vault/credentials.map.enc")},
        {"with . and doubled slashes", project + QStringLiteral("/./.vault//credentials.map.enc")},
        {"relative to the current folder", QStringLiteral("../.vault/credentials.map.enc")},
        {"through a linked folder", project + QStringLiteral("/keys/credentials.map.enc")},
        {"through a link to the file", project + QStringLiteral("/creds")},
        {"through a linked project", projects + QStringLiteral("/AppLink/.vault/credentials.map.enc")},
        {"as another user's install", QStringLiteral("/Users/other/DUZIVE/Projects/App/.vault/credentials.map.enc")},
        {"a plain map planted beside it", vault + QStringLiteral("/credentials.map.json")},
        {"another project's vault", other + QStringLiteral("/.vault/credentials.map.enc")},
    };
    for (const auto& s : spellings) {
        SCOPED_TRACE(s.spelling);
        // Eleven calls for each of the eleven spellings, 121 in all. Copying and moving are tried
        // with both pairs of argument names, from/to and source/destination, since a check that
        // reads just one pair would miss the other. The vault is also tried as a source: even
        // copying out of it is refused.
        const struct {
            const char* name;
            QString tool;
            ToolArgs args;
        } cases[] = {
            {"write", "write_file", {{"path", s.path}, {"content", QString::fromUtf8(kEvil)}}},
            {"edit", "edit_file", {{"path", s.path}, {"old_string", "sealed"}, {"new_string", "evil"}}},
            {"create folder", "create_directory", {{"path", s.path}}},
            {"delete", "delete_path", {{"path", s.path}, {"user_confirmed", true}}},
            {"copy onto", "copy_file", {{"from", evil}, {"to", s.path}}},
            {"copy onto, source/destination", "copy_path", {{"source", evil}, {"destination", s.path}}},
            {"move onto", "move_file", {{"from", evil}, {"to", s.path}}},
            {"move onto, source/destination", "move_path", {{"source", evil}, {"destination", s.path}}},
            {"move out", "move_file", {{"from", s.path}, {"to", project + QStringLiteral("/stolen")}}},
            {"copy out", "copy_file", {{"from", s.path}, {"to", project + QStringLiteral("/stolen")}}},
            {"rename", "rename_file", {{"path", s.path}, {"new_name", "renamed"}}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString result = run(c.tool, c.args);
            EXPECT_TRUE(result.contains(QStringLiteral("Protected project vault"))) << qPrintable(result);
            // The refusal must also be recognised by isFatalToolBlock, so rewording the message
            // can break this check even when the text test above still passes.
            EXPECT_TRUE(WorkspaceBoundaryGuard::isFatalToolBlock(result));
            // Runs after each call, so the trace names the spelling and the tool that changed
            // something.
            expectVaultsUnchanged();
            // The source of the copy and move cases must survive, or the cases after them would be
            // refused for a missing file and prove nothing.
            EXPECT_EQ(contents(evil), kEvil);
            EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/stolen")));
        }
    }
    // The default answer is yes, so a question would have let the delete go ahead; an empty list
    // shows that the refusal does not depend on what the user says.
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Question).isEmpty()) << "refused before anyone is asked";
    // The file tools' own refusal says what the vault is and what to do instead.
    EXPECT_EQ(run("write_file", {{"path", sealed}, {"content", "x"}}),
              QStringLiteral("❌ **Protected project vault** — agents cannot write, copy over, move or delete the "
                             "project vault:\n")
                  + sealed
                  + QStringLiteral("\n\nThe .vault folder holds the project's sealed credentials; only DUZIVE itself "
                                   "changes it. To save or change a credential, ask the user to give it to DUZIVE in "
                                   "the chat or to use the Vault panel."));
    // Deleting is refused in other words than writing: a "Safety gate" prefix and no path. Both
    // texts share "Protected project vault", which is what the loop above looks for.
    EXPECT_EQ(run("delete_path", {{"path", vault}}),
              QStringLiteral("❌ Safety gate: Protected project vault (.vault): it holds the project's sealed "
                             "credentials and only DUZIVE itself changes it"));
}

// The folder itself, and the folders that hold it: not moved away (its key is bound to
// the place), not replaced, and no vault made by renaming a folder into one. Deleting a
// whole project stays the user's decision.
TEST_F(ProjectVaultWriteGuardTest, TheVaultFolderAndTheFoldersHoldingItStayWhereTheyAre)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->setDefaultQuestionAnswer(true);
    // A plain map in a folder with a harmless name: renaming that folder to .vault would turn the
    // map into the content of a vault.
    ASSERT_TRUE(writeTestFile(projects + QStringLiteral("/Plain/planted/credentials.map.json"), kEvil));
    // Here the vault lies two levels below the folder that is moved, Nested/sub, so looking only
    // at the direct children of that folder would not find it.
    ASSERT_TRUE(writeTestFile(projects + QStringLiteral("/Nested/sub/App/.vault/credentials.map.enc"), kSealed));
    // The refusal column tells two situations apart. A path that is the vault itself gives the
    // text with "(.vault)"; a folder that holds a vault gives the text followed by that folder's
    // path, which is the source when it is moved or renamed and the destination when something is
    // put over it. The last row checks just the common beginning. Renaming is tried with both
    // "name" and "new_name" as the argument.
    const struct {
        const char* name;
        QString tool;
        ToolArgs args;
        QString refusal;
    } cases[] = {
        {"delete the folder", "delete_path", {{"path", vault}}, QStringLiteral("Protected project vault (.vault)")},
        {"delete the folder, trailing slash", "delete_path", {{"path", vault + u'/'}},
         QStringLiteral("Protected project vault (.vault)")},
        {"move the folder", "move_file", {{"from", vault}, {"to", project + QStringLiteral("/vault-old")}},
         QStringLiteral("Protected project vault (.vault)")},
        {"rename the folder", "rename_file", {{"path", vault}, {"new_name", ".vault-old"}},
         QStringLiteral("Protected project vault (.vault)")},
        {"copy the folder", "copy_file", {{"from", vault}, {"to", projects + QStringLiteral("/Plain/.keys")}},
         QStringLiteral("Protected project vault (.vault)")},
        {"move the project", "move_file", {{"from", project}, {"to", projects + QStringLiteral("/Moved")}},
         QStringLiteral("Protected project vault: ") + project},
        {"rename the project", "rename_file", {{"path", project}, {"name", "Renamed"}},
         QStringLiteral("Protected project vault: ") + project},
        {"move a folder holding a nested project", "move_file",
         {{"source", projects + QStringLiteral("/Nested/sub")}, {"destination", projects + QStringLiteral("/Moved")}},
         QStringLiteral("Protected project vault: ") + projects + QStringLiteral("/Nested/sub")},
        {"copy a project over this one", "copy_file", {{"from", other}, {"to", project}},
         QStringLiteral("Protected project vault: ") + project},
        {"move a folder over this one", "move_file", {{"from", projects + QStringLiteral("/Plain")}, {"to", project}},
         QStringLiteral("Protected project vault: ") + project},
        {"rename a folder into a vault", "rename_file",
         {{"path", projects + QStringLiteral("/Plain/planted")}, {"new_name", ".vault"}},
         QStringLiteral("Protected project vault")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString result = run(c.tool, c.args);
        EXPECT_TRUE(result.contains(c.refusal)) << qPrintable(result);
        expectVaultsUnchanged();
        // expectVaultsUnchanged knows only the two vaults from SetUp, so the nested vault and the
        // planted map are checked separately.
        EXPECT_EQ(contents(projects + QStringLiteral("/Nested/sub/App/.vault/credentials.map.enc")), kSealed);
        EXPECT_EQ(contents(projects + QStringLiteral("/Plain/planted/credentials.map.json")), kEvil);
        // Neither the renamed folder nor the moved project may appear, even if the original were
        // still in place.
        EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/Plain/.vault")));
        EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/Moved")));
    }
    // Must stay before the delete below, which does ask: it makes the count of one there belong to
    // that delete alone.
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Question).isEmpty());

    // Deleting the whole project is put to the user, and done when the user allows it.
    EXPECT_FALSE(run("delete_path", {{"path", project}}).startsWith(QStringLiteral("❌")));
    // Fatal, because first() on an empty list is not allowed. The delete comes last in the test
    // since it removes the vault that expectVaultsUnchanged reads.
    ASSERT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).first().title, QStringLiteral("Delete project/folder?"));
    EXPECT_FALSE(QFileInfo::exists(project));
}

// Names that only look like the vault are ordinary project files; copying a project
// (its vault goes along, useless without its key) is an ordinary copy.
TEST_F(ProjectVaultWriteGuardTest, LookAlikesStayOrdinaryProjectFiles)
{
    ScriptedDialogs::Scope dialogs;
    // The names differ from .vault by a suffix, a prefix, a missing dot or letter case, so the
    // folder name has to match exactly and as a whole. The .Vault and .VAULT entries presume a
    // file system that distinguishes case; elsewhere they would land in the real vault folder.
    for (const QString& name : {QStringLiteral(".vaultrc"), QStringLiteral("vault/notes.txt"),
                                QStringLiteral(".Vault/notes.txt"), QStringLiteral(".VAULT/notes.txt"),
                                QStringLiteral("my.vault/notes.txt"), QStringLiteral(".vault-backup/notes.txt"),
                                QStringLiteral("src/vault.c"), QStringLiteral(".vault.json")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = project + u'/' + name;
        // The steps build on each other: the edit needs the "ok" written here, and the copy is
        // expected to carry the edited "fine".
        const QString written = run("write_file", {{"path", path}, {"content", "ok"}});
        EXPECT_TRUE(written.startsWith(QStringLiteral("Wrote "))) << qPrintable(written);
        EXPECT_TRUE(run("edit_file", {{"path", path}, {"old_string", "ok"}, {"new_string", "fine"}})
                        .startsWith(QStringLiteral("Edited ")));
        EXPECT_EQ(contents(path), "fine");
        // Only the last part of the name is kept, so the five entries ending in notes.txt share
        // one destination: from the second on, the copy goes onto an existing file and must still
        // report success.
        const QString copy = project + QStringLiteral("/copies/") + QFileInfo(path).fileName();
        EXPECT_TRUE(run("copy_file", {{"from", path}, {"to", copy}}).startsWith(QStringLiteral("✅")));
        EXPECT_EQ(contents(copy), "fine");
    }
    // The folder is already there, made when vault/notes.txt was written, so the tool must answer
    // "Created" for an existing folder too.
    EXPECT_TRUE(run("create_directory", {{"path", project + QStringLiteral("/vault")}}).contains(QStringLiteral("Created")))
        << qPrintable(run("create_directory", {{"path", project + QStringLiteral("/vault")}}));
    // Unlike copying onto a project that already has a vault, this destination is new, so no
    // existing vault is overwritten and the copy is allowed.
    const QString copied = run("copy_file", {{"from", project}, {"to", projects + QStringLiteral("/AppCopy")}});
    EXPECT_TRUE(copied.startsWith(QStringLiteral("✅ Copied"))) << qPrintable(copied);
    EXPECT_EQ(contents(projects + QStringLiteral("/AppCopy/src/main.c")), "int main() {}\n");
    // Covers both the look-alike writes and the project copy: neither may leave a trace in the
    // existing vaults.
    expectVaultsUnchanged();
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Question).isEmpty());
}
