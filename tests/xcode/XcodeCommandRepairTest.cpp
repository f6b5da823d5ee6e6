/*
 * Checks how xcodebuild commands are repaired before they run, or retried afterwards. The first
 * tests call the ToolExecutor pieces directly: reading the scheme out of a command, naming scheme
 * and product from a folder, and rewriting the invocation. The later ones go through runTerminal,
 * mostly with a fake xcodebuild on PATH that prints its arguments and exits with 65. The result
 * then shows what the tool received, while the recorder shows the command line as the shell got
 * it.
 */
#include "tools/EnvironmentScope.h"
#include "tools/TerminalEventRecorder.h"

#include "platform/Shell.h"
#include "services/xcode/XcodeCommandRepair.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/XcodeProjectNames.h"
#include "tools/ToolLayerFixture.h"

#include <QDir>
#include <QFile>

namespace {

class XcodeCommandRepairTest : public ToolLayerFixture {
protected:
    QString folder(const QString& relative)
    {
        const QString path = testHome.home() + QStringLiteral("/DUZIVE/Projects/") + relative;
        QDir().mkpath(path);
        return path;
    }
    // Returns void because ASSERT_TRUE needs that; a failed open ends just this helper, and the
    // calling test runs on. An existing file is overwritten.
    static void write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // An Apple project that is not the bootstrap shell.
    QString notesProject()
    {
        const QString dir = folder(QStringLiteral("Notes"));
        // The blank after "Notes Pro" is deliberate: the product name is expected back without it.
        write(dir + QStringLiteral("/project.yml"), "name: Notes\ntargets:\n  Notes:\n    settings:\n      PRODUCT_NAME: Notes Pro \n");
        QDir().mkpath(dir + QStringLiteral("/Sources"));
        for (const char* name : {"A.swift", "B.swift", "C.swift"})
            write(dir + QStringLiteral("/Sources/") + QLatin1String(name), "struct X {}\n");
        return dir;
    }
    // A fake xcodebuild on PATH that answers like a build with a wrong scheme.
    QString fakeXcodebuild(const QByteArray& output)
    {
        const QString bin = testHome.path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString tool = bin + QStringLiteral("/xcodebuild");
        // $* joins the arguments after the shell has removed their quotes, so -scheme 'Notes'
        // prints as -scheme Notes. The output text is placed inside single quotes and therefore
        // must not contain one itself.
        write(tool, "#!/bin/sh\necho \"args: $*\"\necho '" + output + "'\nexit 65\n");
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bin;
    }
};

} // namespace

TEST_F(XcodeCommandRepairTest, SchemeNamedInCommand)
{
    // The scheme as xcodebuild receives it, whatever the shell quoting of the word.
    const struct {
        const char* command;
        // nullopt means that no xcodebuild scheme was found, as for "swift build". An engaged but
        // empty string means that -scheme was given an empty name.
        std::optional<QString> scheme;
    } cases[] = {
        {"xcodebuild -scheme 'My App' build", QStringLiteral("My App")},
        {"xcodebuild -scheme \"Two\" build", QStringLiteral("Two")},
        {"xcodebuild -scheme Bare build", QStringLiteral("Bare")},
        {"xcodebuild -scheme '' build", QString()},
        {"xcodebuild -scheme 'Bob'\\''s' build", QStringLiteral("Bob's")},
        {"xcodebuild -scheme My\\ App build", QStringLiteral("My App")},
        {"xcodebuild -scheme \"Say \\\"Hi\\\"\" build", QStringLiteral("Say \"Hi\"")},
        {"xcodebuild -scheme Pre'Mid'\"Post\" build", QStringLiteral("PreMidPost")},
        {"swift build -scheme X", std::nullopt},
    };
    // Adjacent pieces form one word, as in a shell: 'Bob', then \', then 's' give Bob's.
    for (const auto& c : cases)
        EXPECT_EQ(ToolExecutor::xcodebuildScheme(QString::fromUtf8(c.command)), c.scheme) << c.command;
}

TEST_F(XcodeCommandRepairTest, SchemeAndProductOfAFolder)
{
    const QString notes = notesProject();
    EXPECT_EQ(ToolExecutor::macAppScheme(notes), QStringLiteral("Notes"));
    EXPECT_EQ(ToolExecutor::macAppProductName(notes, QStringLiteral("Notes")), QStringLiteral("Notes Pro"));

    // The bundle's name wins over the folder's, so the scheme is Calc and not Holder. With no
    // PRODUCT_NAME to read, the product name is the scheme that was passed in.
    const QString byProject = folder(QStringLiteral("Holder"));
    QDir().mkpath(byProject + QStringLiteral("/Calc.xcodeproj"));
    EXPECT_EQ(ToolExecutor::macAppScheme(byProject), QStringLiteral("Calc"));
    EXPECT_EQ(ToolExecutor::macAppProductName(byProject, QStringLiteral("Calc")), QStringLiteral("Calc"));

    // With no project files at all the folder's own name serves as the scheme, but "docs" is not
    // accepted as one and gives an empty string.
    EXPECT_EQ(ToolExecutor::macAppScheme(folder(QStringLiteral("Weather"))), QStringLiteral("Weather"));
    EXPECT_EQ(ToolExecutor::macAppScheme(folder(QStringLiteral("docs"))), QString());
}

TEST_F(XcodeCommandRepairTest, InvocationFixes)
{
    const QString parent = folder(QStringLiteral("Parent"));
    QDir().mkpath(parent + QStringLiteral("/Notes/Notes.xcodeproj"));
    // The bundle lies one level down, so -project is kept with an absolute path, and the working
    // folder moves to the one that holds the bundle.
    const auto nested = ToolExecutor::fixXcodebuildInvocation(QStringLiteral("xcodebuild -project Notes/Notes.xcodeproj build"), parent);
    EXPECT_EQ(nested.command, QStringLiteral("xcodebuild -project '") + parent + QStringLiteral("/Notes/Notes.xcodeproj' build"));
    EXPECT_EQ(nested.cwd, std::optional<QString>(parent + QStringLiteral("/Notes")));
    EXPECT_EQ(nested.note, std::optional<QString>(QStringLiteral("fixed xcodebuild -project → absolute path")));

    const QString here = folder(QStringLiteral("Here"));
    QDir().mkpath(here + QStringLiteral("/Notes.xcodeproj"));
    // Here the bundle is directly in the working folder, so -project gives way to a scheme named
    // after the bundle. The action already in the command, build, is kept.
    const auto removed = ToolExecutor::fixXcodebuildInvocation(QStringLiteral("xcodebuild -project Notes.xcodeproj build"), here);
    EXPECT_EQ(removed.command, QStringLiteral("xcodebuild -scheme 'Notes' -destination 'platform=macOS' build"));
    EXPECT_EQ(removed.cwd, std::optional<QString>(here));
    EXPECT_EQ(removed.note, std::optional<QString>(QStringLiteral("fixed xcodebuild — removed -project (build from project folder)")));

    const QString yml = folder(QStringLiteral("Top"));
    QDir().mkpath(yml + QStringLiteral("/Calc"));
    write(yml + QStringLiteral("/Calc/project.yml"), "name: Calc\n");
    // Top holds no Calc.xcodeproj, but its child Calc has a project.yml, so the build is turned to
    // that child. The command names no action, and the rewrite supplies a whole Release build.
    const auto retargeted = ToolExecutor::fixXcodebuildInvocation(QStringLiteral("xcodebuild -project Calc.xcodeproj"), yml);
    EXPECT_EQ(retargeted.command, QStringLiteral("xcodebuild -scheme 'Calc' -destination 'platform=macOS' -configuration Release build 2>&1"));
    EXPECT_EQ(retargeted.note, std::optional<QString>(QStringLiteral("fixed xcodebuild — retargeted to Calc/")));

    // Neither a bundle nor a child folder called Gone exists, so there is nothing to aim at: the
    // command passes unchanged and cwd stays unset.
    const auto unchanged = ToolExecutor::fixXcodebuildInvocation(QStringLiteral("xcodebuild -project Gone.xcodeproj"), yml);
    EXPECT_EQ(unchanged.command, QStringLiteral("xcodebuild -project Gone.xcodeproj"));
    EXPECT_EQ(unchanged.cwd, std::nullopt);
}

TEST_F(XcodeCommandRepairTest, SchemeFixIgnoresCase)
{
    const QString notes = notesProject();
    EXPECT_EQ(ToolExecutor::sanitizeXcodebuildCommand(QStringLiteral("xcodebuild -scheme docs build"), notes),
              QStringLiteral("xcodebuild -scheme 'Notes' build"));
    // A scheme that differs from the project's in case alone counts as right and keeps the
    // caller's spelling, without added quotes.
    EXPECT_EQ(ToolExecutor::sanitizeXcodebuildCommand(QStringLiteral("xcodebuild -scheme notes build"), notes),
              QStringLiteral("xcodebuild -scheme notes build"));
}

// A scheme with an apostrophe, quoted as the program quotes it, is the project's own and
// stays as it is (it was read as "Bob" and "fixed" into 'Bob'\''s'\''s').
TEST_F(XcodeCommandRepairTest, SchemeFixReadsAQuotedApostropheWhole)
{
    const QString shop = folder(QStringLiteral("Shop"));
    write(shop + QStringLiteral("/project.yml"), "name: Bob's\n");
    const QString command = QStringLiteral("xcodebuild -scheme ") + Shell::quote(QStringLiteral("Bob's"))
        + QStringLiteral(" -configuration Release archive");
    EXPECT_EQ(ToolExecutor::sanitizeXcodebuildCommand(command, shop), command);
    // Bob is a different name from Bob's, so it is replaced. The new word is quoted in three
    // pieces: 'Bob', \' and 's'.
    EXPECT_EQ(ToolExecutor::sanitizeXcodebuildCommand(QStringLiteral("xcodebuild -scheme 'Bob' archive"), shop),
              QStringLiteral("xcodebuild -scheme 'Bob'\\''s' archive"));
}

TEST_F(XcodeCommandRepairTest, RunnerRepairsSchemeBeforeTheRunAndNotesIt)
{
    const QString notes = notesProject();
    EnvironmentScope path("PATH", EnvironmentScope::pathWith(fakeXcodebuild("** BUILD FAILED **")));
    TerminalEventRecorder recorder;
    const QString result = ToolExecutor::runTerminal(QStringLiteral("xcodebuild -scheme docs build"), notes);
    EXPECT_EQ(result, QStringLiteral("args: -scheme Notes build\n** BUILD FAILED **\n\n[exit 65]\n\n(fixed xcodebuild scheme → Notes)"));
    ASSERT_FALSE(recorder.events().isEmpty());
    EXPECT_EQ(recorder.events().first().command, QStringLiteral("xcodebuild -scheme 'Notes' build"));

    // Without a working folder nothing is repaired.
    const QString plain = ToolExecutor::runTerminal(QStringLiteral("xcodebuild -scheme docs build"));
    EXPECT_EQ(plain, QStringLiteral("args: -scheme docs build\n** BUILD FAILED **\n\n[exit 65]"));
}

TEST_F(XcodeCommandRepairTest, MissingSchemeIsRetriedThroughTheProjectBuild)
{
    const QString notes = notesProject();
    // The scheme is already right, so no repair precedes the run; the "not found" text in the
    // output is what sets off the second build.
    EnvironmentScope path("PATH", EnvironmentScope::pathWith(fakeXcodebuild("xcodebuild: error: Scheme Notes not found")));
    const QString result = ToolExecutor::runTerminal(QStringLiteral("xcodebuild -scheme Notes build"), notes);
    // The text begins with the arguments of the second build, so the first run's output is not put
    // in front. The fake fails that build too, and the note is still added.
    EXPECT_TRUE(result.startsWith(QStringLiteral("args: -scheme Notes -destination platform=macOS -configuration Release build")))
        << result.toStdString();
    EXPECT_TRUE(result.endsWith(QStringLiteral("\n\n(auto-retry via build_project — AI used wrong Xcode scheme)")));
}

TEST_F(XcodeCommandRepairTest, MalformedTargetRunsTheSchemeBuild)
{
    const QString dir = folder(QStringLiteral("Pbx"));
    QDir().mkpath(dir + QStringLiteral("/Pbx.xcodeproj"));
    EnvironmentScope path("PATH", EnvironmentScope::pathWith(fakeXcodebuild("done")));
    TerminalEventRecorder recorder;
    const QString result = ToolExecutor::runTerminal(QStringLiteral("xcodebuild Pbx.xcodeproj/project.pbxproj"), dir);
    // The command has a path into the bundle where a scheme belongs, so the whole line is
    // replaced, using the bundle's name. The 2>&1 in the recorded command is a redirection handled
    // by the shell and thus absent from the arguments shown here.
    EXPECT_EQ(result, QStringLiteral("args: -scheme Pbx -destination platform=macOS build\ndone\n\n[exit 65]\n\n(fixed malformed xcodebuild command)"));
    ASSERT_FALSE(recorder.events().isEmpty());
    EXPECT_EQ(recorder.events().first().command, QStringLiteral("xcodebuild -scheme 'Pbx' -destination 'platform=macOS' build 2>&1"));
}

TEST_F(XcodeCommandRepairTest, FolderWithoutProjectAsksToScaffoldFirst)
{
    const QString empty = folder(QStringLiteral("Empty"));
    // No fake tool is set up, because the refusal comes back instead of a run. As Weather shows, a
    // folder name can serve as a scheme, but that alone does not let a build start.
    EXPECT_EQ(ToolExecutor::runTerminal(QStringLiteral("xcodebuild build"), empty),
              QStringLiteral("Error: no Xcode project in ") + empty
                  + QStringLiteral(" — expected project.yml, Package.swift, or *.xcodeproj.\nRun scaffold_project before build_project."));
}
