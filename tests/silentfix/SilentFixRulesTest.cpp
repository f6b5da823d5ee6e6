#include "services/silentfix/SilentFixRules.h"

#include "support/FakeBuildTools.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/CancelToken.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/generation/AdvancedCalculatorTemplate.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SilentFixEngine.h"
#include "services/projects/SubProjectStore.h"

#include <QDir>

namespace {

using FixResult = SilentFixEngine::FixResult;

// Sets up a usable install with one buildable project, Calc, and an engine that has the rules
// installed.
class SilentFixRulesTest : public TestHomeFixture {
protected:
    // The order matters: shared state is cleared first, then the layout is saved, and after that
    // projects() and calc() can be used, since both ask the layout for the projects folder.
    SilentFixRulesTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        SubProjectStore::shared().setSubProjects({});
        fixes.resetForTesting();
        // Installed right after the engine's reset, so each test starts with the rules on a fresh
        // engine.
        SilentFixRules::install(fixes);
        const QString root = testHome.path(QStringLiteral("Install"));
        QDir().mkpath(root + QStringLiteral("/DUZIVE.app"));
        // The app folder is made just before, so the saved layout points at something that exists
        // on disk.
        DuziveInstallLayout::save({root, root + QStringLiteral("/DUZIVE.app"), root + QStringLiteral("/Projects"),
                                   root + QStringLiteral("/Data"), "1", 0});
        QDir().mkpath(projects());
        // An implemented app to build: the advanced calculator under the name Calc.
        for (const ProjectFile& file : AdvancedCalculatorTemplate::files(QStringLiteral("Calc"), QStringLiteral("Calc")))
            writeTestFile(PathText::join(calc(), file.path), file.content.toUtf8());
        // Both tools succeed unless a test scripts them otherwise. The rule order test replaces
        // the xcodebuild answer for each of its cases.
        tools.script(QStringLiteral("xcodegen"), QStringLiteral("Generated"), 0);
        tools.script(QStringLiteral("xcodebuild"), QStringLiteral("** BUILD SUCCEEDED **"), 0);
    }
    ~SilentFixRulesTest() override
    {
        // The engine outlives the fixture, so whatever a test left in it has to be taken out here.
        fixes.resetForTesting();
        // One test sets a scaffolder that holds a reference to a local list. Left in place, it
        // would be called after that list is gone.
        fixes.setScaffolder({});
        SubProjectStore::shared().setSubProjects({});
        SubProjectStore::shared().setActiveSubProject(std::nullopt);
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // Read from the layout on each call, so it gives the test's folder once the constructor has
    // saved the layout.
    static QString projects() { return DuziveInstallLayout::projectsRoot(); }
    static QString calc() { return PathText::join(projects(), QStringLiteral("Calc")); }
    // The newest audit entry as "<detail> @ <project path>", or "none" when it is older
    // than `before` entries.
    static QString newestAudit(qsizetype before)
    {
        // Entries come newest first. Comparing sizes tells a new entry from an old one, which
        // works as long as the log holds fewer than the 1000 entries asked for; at that limit the
        // size would stop growing.
        const QList<TaskAuditLog::Entry> entries = TaskAuditLog::recent(1000);
        if (entries.size() <= before)
            return QStringLiteral("none");
        const TaskAuditLog::Entry& entry = entries.first();
        // Checked here for each new entry, so the returned text needs to carry just the detail and
        // the path.
        EXPECT_EQ(entry.action, QStringLiteral("silent_fix"));
        EXPECT_TRUE(entry.success);
        return entry.detail + QStringLiteral(" @ ") + entry.projectPath.value_or(QStringLiteral("-"));
    }

    // The process-wide engine, not a copy, which is why both constructor and destructor clean it.
    SilentFixEngine& fixes = SilentFixEngine::shared();
    TestClock::Scope clockScope;
    // Lives under the test home, a base class member, and so is built after it.
    FakeBuildTools tools{testHome.path(QStringLiteral("tools"))};
};

// Several errors are worded to match more than one rule, so the result and the audit entry reveal
// which rule got there first. The cases share one install and one log and run in the order listed.
TEST_F(SilentFixRulesTest, RulesAreTriedInTheirOrder)
{
    // A folder directly in the projects folder, which the scaffolding rule would create if an
    // attempt reached it. Its absence after each case shows that an earlier rule ended the
    // attempt.
    const QString ghost = PathText::join(projects(), QStringLiteral("Ghost"));
    struct Case {
        const char* label;
        QString error;
        bool buildFails;
        FixResult result;
        QString audit;
    };
    // The fourth case is the subtle one. The scheme rule logs its correction before it builds, the
    // build fails, and the attempt ends with an empty result. The text also says "not found:" with
    // the ghost path, yet no folder appears, so a failed retry does not pass on to the scaffolding
    // rule.
    const QList<Case> cases{
        {"an agent role named as a scheme is a phantom path, before the scheme retry",
         QStringLiteral("xcodebuild: error: Scheme army does not exist"), false, {true, std::nullopt},
         QStringLiteral("phantom_path_ignored: xcodebuild: error: Scheme army does not exist @ ") + calc()},
        {"an invented file is a phantom path",
         QStringLiteral("The file \"Notes.txt\" doesn't exist."), false, {true, std::nullopt},
         QStringLiteral("phantom_path_ignored: The file \"Notes.txt\" doesn't exist. @ ") + calc()},
        {"a missing scheme is retried with the project's own",
         QStringLiteral("xcodebuild: error: The project 'Calc' does not contain a scheme named 'Army'."), false,
         {true, QStringLiteral("Optimizing build…")}, QStringLiteral("scheme_corrected: Retried with scheme Calc @ ") + calc()},
        {"a retry that fails ends unhandled, its entry written first",
         QStringLiteral("xcodebuild: error: The project 'Calc' does not contain a scheme named 'X'. not found: ") + ghost,
         true, {}, QStringLiteral("scheme_corrected: Retried with scheme Calc @ ") + calc()},
        {"a duplicate view that cannot be removed falls through to the next rules",
         QStringLiteral("error: invalid redeclaration of 'ContentView'; executable is missing"), false,
         {true, QStringLiteral("Building…")}, QStringLiteral("none")},
        {"model trouble ends the attempt before a missing folder is made",
         QStringLiteral("Ollama is offline (11434); project not found: ") + ghost, false, {}, QStringLiteral("none")},
        {"a request that took too long likewise",
         QStringLiteral("The request timed out — not found: ") + ghost, false, {}, QStringLiteral("none")},
        {"a missing built app is built again",
         QStringLiteral("Launch failed: built .app not found"), false, {true, QStringLiteral("Building…")},
         QStringLiteral("none")},
        {"a failed rebuild still counts as handled",
         QStringLiteral("Launch failed: executable is missing"), true, {true, QStringLiteral("Building…")},
         QStringLiteral("none")},
        {"a project source path is no phantom, and with no path found nothing applies",
         QStringLiteral("The file \"project.yml\" doesn't exist."), false, {}, QStringLiteral("none")},
        {"anything else is not handled", QStringLiteral("permission denied"), false, {}, QStringLiteral("none")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Scripted anew for each case, so a failing build in one row does not carry over to the
        // next. The printed text and the exit status change together.
        tools.script(QStringLiteral("xcodebuild"),
                     c.buildFails ? QStringLiteral("** BUILD FAILED **") : QStringLiteral("** BUILD SUCCEEDED **"),
                     c.buildFails ? 65 : 0);
        // Taken before the attempt; otherwise the entry of an earlier case would be read as this
        // one's.
        const qsizetype before = TaskAuditLog::recent(1000).size();
        EXPECT_EQ(fixes.attemptAutoFix(c.error, calc()), c.result);
        EXPECT_EQ(newestAudit(before), c.audit);
        // A handled error must also be kept out of the chat. Nothing is claimed here for errors
        // that were not handled.
        if (c.result.handled) {
            EXPECT_TRUE(fixes.shouldSuppressFromChat(c.error));
        }
        EXPECT_FALSE(QFileInfo::exists(ghost));
    }
}

// The first half follows the accepted case from the error text to the folder and its log entry;
// the second half tries paths that must be refused.
TEST_F(SilentFixRulesTest, AMissingProjectFolderIsScaffoldedOnlyDirectlyInTheProjectsFolder)
{
    const CancelToken token;
    const QString missing = PathText::join(projects(), QStringLiteral("MyCalculator"));
    // The project path argument is empty, so the folder to create can come only from the error
    // text.
    EXPECT_EQ(fixes.attemptAutoFix(QStringLiteral("Project not found: ") + missing, QString(), &token),
              (FixResult{true, QStringLiteral("Setting up project…")}));
    EXPECT_TRUE(QFileInfo(missing + QStringLiteral("/project.yml")).isFile());
    // The newest entry carries the new folder as its project path, although the attempt was given
    // none.
    const TaskAuditLog::Entry entry = TaskAuditLog::recent(1).first();
    EXPECT_EQ(entry.detail, QStringLiteral("scaffold_missing_project: MyCalculator"));
    EXPECT_EQ(entry.projectPath, missing);

    // The rest go on to the later rules and end unhandled, creating nothing.
    const QString sibling = PathText::join(PathText::parent(projects()), QStringLiteral("ProjectsX/Elsewhere"));
    // Two traps for the location test. The sibling path starts with the same characters as the
    // projects folder, "Projects" against "ProjectsX", so comparing plain prefixes would accept
    // it. This one does lie inside the projects folder, but two levels down.
    const QString deeper = PathText::join(projects(), QStringLiteral("Group/Inner"));
    for (const QString& path : {sibling, deeper, testHome.path(QStringLiteral("Other"))}) {
        SCOPED_TRACE(path.toStdString());
        // The same path is tried both ways, through an error text and by a direct call, since
        // either could create a folder.
        EXPECT_EQ(fixes.attemptAutoFix(QStringLiteral("not found — ") + path, QString()), FixResult{});
        EXPECT_FALSE(fixes.ensureMissingProjectPath(path));
    }
    EXPECT_FALSE(QFileInfo::exists(sibling));
    EXPECT_FALSE(QFileInfo::exists(PathText::join(projects(), QStringLiteral("Group"))));
    // Guards against taking just the last name of Group/Inner and making that folder at the top
    // level.
    EXPECT_FALSE(QFileInfo::exists(PathText::join(projects(), QStringLiteral("Inner"))));
    // A folder that already exists counts as ensured, while an empty path is refused.
    EXPECT_TRUE(fixes.ensureMissingProjectPath(calc()));
    EXPECT_FALSE(fixes.ensureMissingProjectPath(QString()));
}

// Replaces the scaffolder with one that records its requests, to see which context each folder
// name is turned into.
TEST_F(SilentFixRulesTest, MissingProjectsAreScaffoldedForWhatTheirNameSuggests)
{
    QStringList asked;
    fixes.setScaffolder([&asked](const QString& type, const QString& name, const QString& root, const QString& context) {
        asked.append(type + QLatin1Char('|') + name + QLatin1Char('|') + context);
        // The folder is made before the outcome is chosen, so BrokenThing exists on disk and must
        // still be answered with false.
        QDir().mkpath(PathText::join(root, name));
        // The scaffolder's result decides, not its wording.
        if (name.startsWith(QLatin1String("Broken")))
            return ToolResult::failure(QStringLiteral("✅ Scaffolded half of it, then the disk was full"));
        // Journal succeeds with a plain text and BrokenThing fails with a cheerful one, so judging
        // by the check mark would get both wrong.
        return ToolResult::success(name == QLatin1String("Journal") ? QStringLiteral("done") : QStringLiteral("✅ Scaffolded ") + name);
    });
    // Each name is matched inside a longer word, without separators. BussinessCalc, spelled like
    // this, must get the business context and not the plain calculator one. Journal and
    // BrokenThing suggest nothing and pass on their own name as the context.
    const std::pair<const char*, bool> names[] = {
        {"BussinessCalc", true}, {"TorrentBox", true}, {"TinyCalculator", true},
        {"KidsBrowser", true},   {"Journal", true},   {"BrokenThing", false},
    };
    for (const auto& [name, answer] : names)
        EXPECT_EQ(fixes.ensureMissingProjectPath(PathText::join(projects(), QLatin1String(name))), answer) << name;
    // One entry per name, in order, shows that the scaffolder was asked exactly once for each,
    // including the one that failed.
    EXPECT_EQ(asked, (QStringList{"apple_app|BussinessCalc|business calculator texas instruments BA-II",
                                  "apple_app|TorrentBox|bittorrent torrent client magnet download",
                                  "apple_app|TinyCalculator|calculator", "apple_app|KidsBrowser|professional web browser",
                                  "apple_app|Journal|Journal", "apple_app|BrokenThing|BrokenThing"}));
}

TEST_F(SilentFixRulesTest, PathsAreFoundInTheUnchangedText)
{
    // The first three take what follows "not found", in either letter case and after a colon, a
    // dash or mere spaces. The next two have no such phrase and rely on a path with /Projects/ in
    // it, passing over "x/y". In the sixth, nothing comes before /Projects/ in one path, and the
    // other starts with neither a slash nor a tilde. A tilde stays unexpanded.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Project NOT FOUND: /tmp/Apps/Zed", QStringLiteral("/tmp/Apps/Zed")},
        {"not found — ~/DUZIVE/Projects/MixedCase", QStringLiteral("~/DUZIVE/Projects/MixedCase")},
        {"folder not found   /srv/app", QStringLiteral("/srv/app")},
        {"cannot open /home/me/DUZIVE/Projects/Zed/Sources/A.swift now",
         QStringLiteral("/home/me/DUZIVE/Projects/Zed/Sources/A.swift")},
        {"copy x/y ~/a/Projects/b", QStringLiteral("~/a/Projects/b")},
        {"see /Projects/only and abc/Projects/x", std::nullopt},
        {"nothing here", std::nullopt},
    };
    // Decoded as UTF-8 because one of the texts contains a long dash.
    for (const auto& [text, path] : cases)
        EXPECT_EQ(SilentFixRules::extractPath(QString::fromUtf8(text)), path) << text;

    // A long token of slashes is read once, not once per slash.
    const QString noisy = QStringLiteral("blob ") + QString(200000, QLatin1Char('/')) + QStringLiteral(" end");
    // Starting again at each of the 200000 slashes would take about 200000² / 2, or 20 billion,
    // steps. There is no time check, so such a change would show up as a test that hardly ends.
    EXPECT_EQ(SilentFixRules::extractPath(noisy), std::nullopt);
}

// These helpers are given text that is already in lower case, so the inputs here are written that
// way.
TEST_F(SilentFixRulesTest, TheWordTestsReadTheLowerCasedText)
{
    EXPECT_TRUE(SilentFixRules::isPhantomPathFailure("folder hyper does not exist"));
    // The role word alone is not enough; the text must also say that something does not exist.
    EXPECT_FALSE(SilentFixRules::isPhantomPathFailure("folder hyper is gone"));
    // The failure phrase is there, but a path under sources/ belongs to a project, so this is a
    // real missing file.
    EXPECT_FALSE(SilentFixRules::isPhantomPathFailure("the file \"sources/a.swift\" doesn't exist"));
    EXPECT_TRUE(SilentFixRules::isWrongSchemeFailure("scheme named dededazezuzav"));
    // Accepted without the word "scheme", whereas the next line has that word with an unremarkable
    // name and is refused.
    EXPECT_TRUE(SilentFixRules::isWrongSchemeFailure("implementation does not exist"));
    EXPECT_FALSE(SilentFixRules::isWrongSchemeFailure("scheme named foo"));
    EXPECT_TRUE(SilentFixRules::isProjectSourcePath("app.xcodeproj"));
}

} // namespace
