/*
 * Runs generatePort on a project folder made by the fixture and checks what it leaves behind: the
 * report text, the files and folders under Windows, the requests recorded by the documentation
 * object and the live entry. Further tests take a generated port as input for WindowsPortContext,
 * which finds the port from a path and decides whether a project has a Windows side. Live entries
 * come in through the event loop, so a test has to wait with processEventsUntil before it reads
 * them.
 */
#include "WindowsPortFixture.h"

#include "services/distribution/WindowsPortContext.h"
#include "services/distribution/WindowsPortGenerator.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

class WindowsPortGeneratorTest : public WindowsPortFixture {};

TEST_F(WindowsPortGeneratorTest, WritesThePortReportsItAndAsksTheDocumentation)
{
    // The folder name holds spaces, a hyphen and a digit on purpose: the port drops the separators
    // and upper-cases the first letter, so the paths below use Mycoolapp2 while the folder keeps
    // its own name.
    const QString root = makeProject("my cool-app 2");
    *documentation.targets = {"App", "AppTests"};
    const QString report = WindowsPortGenerator::generatePort(root).text;

    // The report is compared as a whole, so a change of wording, order or line breaks in the
    // generator has to be made here too.
    EXPECT_EQ(report, "✅ Windows MAUI scaffold ready → " + root + "/Windows\n"
                      "• Mycoolapp2.Windows.sln + src/Mycoolapp2.Windows/Mycoolapp2.Windows.csproj\n"
                      "• build_windows.sh / run_windows.sh / build_setup.sh\n"
                      "• installer.iss + installer.nsi (shortcuts + uninstaller)\n"
                      "• Docs/WINDOWS-PORT.md + windows-architecture.pdf");
    for (const char* file : {"Mycoolapp2.Windows.sln", "src/Mycoolapp2.Windows/Mycoolapp2.Windows.csproj",
                             "src/Mycoolapp2.Windows/App.xaml", "src/Mycoolapp2.Windows/MauiProgram.cs",
                             "src/Mycoolapp2.Windows/Resources/Raw/ARCHITECTURE_HINT.txt", "stage/README.txt",
                             "installer.iss", "installer.nsi", "port_manifest.json", "Docs/WINDOWS-PORT.md"})
        EXPECT_TRUE(QFileInfo(root + "/Windows/" + file).isFile()) << file;
    // These two must exist as folders right after the generation, before a build has put anything
    // in them.
    for (const char* folder : {"dist", "scripts"})
        EXPECT_TRUE(QFileInfo(root + "/Windows/" + folder).isDir()) << folder;
    // The mode is compared exactly: a script without its execute bits fails here, and so does one
    // that group or others may write.
    for (const char* script : {"build_windows.sh", "run_windows.sh", "build_setup.sh"})
        EXPECT_EQ(fileMode(root + "/Windows/" + script), 0755) << script;
    // The match includes the indent, the comma and the line breaks, so it pins the manifest's
    // layout as well as its values.
    EXPECT_TRUE(readText(root + "/Windows/port_manifest.json").contains("\n  \"targets\": [\"App\", \"AppTests\"],\n"));
    // Comparing the whole list fixes the order and the number of the requests: docs, then targets,
    // then the PDF, once each.
    EXPECT_EQ(documentation.recorded(),
              (QStringList{"docs " + root, "targets " + root, "pdf " + root + " -> " + root + "/Windows/Docs/windows-architecture.pdf"}));
    ASSERT_TRUE(processEventsUntil([&] { return !live.entries().isEmpty(); }));
    EXPECT_EQ(live.entries(), (QList<LiveEntry>{{"Windows Scaffold", "✅ Generated .NET MAUI scaffold", root + "/Windows"}}));

    // Without targets the manifest's list is empty.
    documentation.targets->clear();
    // The second generation runs over the existing port, so this also shows that the manifest is
    // written anew.
    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
    EXPECT_TRUE(readText(root + "/Windows/port_manifest.json").contains("\n  \"targets\": [],\n"));
}

TEST_F(WindowsPortGeneratorTest, AgainRewritesGeneratedFilesAndKeepsTheBuildOutput)
{
    const QString root = makeProject("Notes");
    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
    const QString page = root + "/Windows/src/Notes.Windows/MainPage.xaml";
    const QString generated = readText(page);
    // Stands for an edit by hand. The next generation must replace it with the same text as
    // before, because the page is generated.
    ASSERT_TRUE(writeTestFile(page, "<ContentPage/>"));
    // Build output lives inside the port folder, so a generator that cleared the folder before
    // writing would lose it.
    ASSERT_TRUE(writeTestFile(root + "/Windows/stage/publish/Notes.Windows.exe", "MZ"));
    ASSERT_TRUE(writeTestFile(root + "/Windows/dist/Notes-Windows-Setup.exe", "MZ"));

    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
    EXPECT_EQ(readText(page), generated);
    EXPECT_EQ(readText(root + "/Windows/stage/publish/Notes.Windows.exe"), "MZ");
    EXPECT_EQ(readText(root + "/Windows/dist/Notes-Windows-Setup.exe"), "MZ");
}

TEST_F(WindowsPortGeneratorTest, ArchitectureHintIsTheDocumentsHead)
{
    QStringList hundred;
    for (int i = 1; i <= 100; ++i)
        hundred << QString("line %1").arg(i);
    // 3990 characters and the line break make 3991, which leaves room for 9 more: the hint ends in
    // "abcdefghi", although the text has only three lines.
    const QString longLine(3990, 'x');
    struct Case {
        const char* label;
        QString architecture;
        QString hint;
    };
    const Case cases[] = {
        {"hundred lines", hundred.join('\n'), hundred.mid(0, 40).join('\n')},
        {"cut at 4000 characters", longLine + "\nabcdefghijklmnop\nmore", longLine + "\nabcdefghi"},
        {"missing", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label serves as the folder name too, so each case gets a project of its own and no
        // hint is left over from the case before.
        const QString root = makeProject(c.label);
        // A null text means that no architecture document is written at all. The port must still
        // be generated then.
        if (!c.architecture.isNull()) {
            ASSERT_TRUE(writeTestFile(root + "/Docs/ARCHITECTURE.md", c.architecture.toUtf8()));
        }
        ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
        // The source folder is named after an identifier made from the label, so the hint is
        // searched for instead of spelling out its path.
        QDirIterator hints(root + "/Windows/src", {"ARCHITECTURE_HINT.txt"}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(hints.hasNext());
        // A null QString equals an empty one, so the missing document calls for a hint file that
        // exists and is empty.
        EXPECT_EQ(readText(hints.next()), c.hint);
    }
}

TEST_F(WindowsPortGeneratorTest, MissingFolderWritesNothing)
{
    const QString missing = projects + "/Nowhere";
    // The path goes in with "/./" and a trailing slash, and the message must show it cleaned up.
    EXPECT_EQ(WindowsPortGenerator::generatePort(projects + "/./Nowhere/").text, "❌ Project folder not found: " + missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The missing folder has to be noticed before the documentation is asked for anything.
    EXPECT_TRUE(documentation.recorded().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return !live.entries().isEmpty(); }));
    EXPECT_EQ(live.entries(), (QList<LiveEntry>{{"Windows Scaffold", "❌ Project folder not found", missing}}));
}

TEST_F(WindowsPortGeneratorTest, WhatCannotBeWrittenIsReportedNotPassedOff)
{
    const QString root = makeProject("Blocked");
    // A plain file in the place of a folder blocks everything below it, even for a user whom
    // permission bits would not stop.
    ASSERT_TRUE(writeTestFile(root + "/Windows/src", "a file where the sources go"));
    const QString report = WindowsPortGenerator::generatePort(root).text;

    // Paths are relative to the project and stand in the order of the attempts. The folders that
    // could not be made are listed as well as the files, and the closing comma shows that the list
    // goes on.
    EXPECT_TRUE(report.startsWith("❌ Windows port incomplete — could not write: Windows/src, Windows/src/Blocked.Windows, "
                                  "Windows/src/Blocked.Windows/Blocked.Windows.csproj, "))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Windows/src/Blocked.Windows/Resources/Raw/ARCHITECTURE_HINT.txt"));
    EXPECT_FALSE(report.contains("Windows/installer.nsi"));
    EXPECT_TRUE(QFileInfo(root + "/Windows/installer.nsi").isFile()); // what could be written was
    ASSERT_TRUE(processEventsUntil([&] { return !live.entries().isEmpty(); }));
    ASSERT_EQ(live.entries().size(), 1);
    EXPECT_EQ(live.entries().first().title, "Windows Scaffold");
    EXPECT_EQ(live.entries().first().detail, "❌ Windows port incomplete");
    // The live entry carries the same paths, one on each line, where the report separates them by
    // commas.
    EXPECT_TRUE(live.entries().first().body.startsWith("Windows/src\nWindows/src/Blocked.Windows\n"));
}

TEST_F(WindowsPortGeneratorTest, ThePortIsFoundFromAnyPathInOrBesideIt)
{
    const QString root = makeProject("Atlas");
    ASSERT_TRUE(QDir().mkpath(root + "/AtlasApp/Sources"));
    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
    // Paths are compared as text, so the "./" that the search puts between its start folder and
    // the match belongs to the expected value.
    const QString csproj = root + "/Windows/src/./Atlas.Windows/Atlas.Windows.csproj";

    // The paths cover the project, the port, places inside the port, a sibling folder of the port
    // and a path that is not on disk, which must still lead up to the port.
    for (const QString& path : {root, root + "/Windows", root + "/Windows/src", root + "/Windows/src/Atlas.Windows/App.xaml",
                                root + "/AtlasApp", root + "/Windows/does/not/exist"}) {
        SCOPED_TRACE(path.toStdString());
        const std::optional<WindowsContext> context = WindowsPortContext::resolve(path);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->projectRoot, root);
        EXPECT_EQ(context->windowsRoot, root + "/Windows");
        EXPECT_EQ(context->csprojPath, csproj);
    }
    // The project file `find` lists first, whatever its name; else where the generator puts it.
    ASSERT_TRUE(QFile::rename(root + "/Windows/src/Atlas.Windows/Atlas.Windows.csproj", root + "/Windows/src/Atlas.Windows/Renamed.csproj"));
    // The folder is read again on each call, so the new name shows at once without another
    // generation.
    EXPECT_EQ(WindowsPortContext::resolve(root)->csprojPath, root + "/Windows/src/./Atlas.Windows/Renamed.csproj");
    ASSERT_TRUE(QFile::remove(root + "/Windows/src/Atlas.Windows/Renamed.csproj"));
    // With no project file left, the path is put together from the project's name. It has no "./"
    // and names a file that does not exist at this point.
    EXPECT_EQ(WindowsPortContext::resolve(root)->csprojPath, root + "/Windows/src/Atlas.Windows/Atlas.Windows.csproj");

    // No port folder, or one in lower case: nothing is found.
    const QString other = makeProject("Plain");
    ASSERT_TRUE(QDir().mkpath(other + "/windows/src"));
    EXPECT_FALSE(WindowsPortContext::resolve(other));
    EXPECT_FALSE(WindowsPortContext::resolve(other + "/windows"));
    EXPECT_FALSE(WindowsPortContext::resolve(other + "/windows/src"));
}

TEST_F(WindowsPortGeneratorTest, AProjectHasAWindowsSideByItsKindOrItsPort)
{
    const QString ported = makeProject("Ported");
    const QString plain = makeProject("Plain");
    ASSERT_TRUE(WindowsPortGenerator::generatePort(ported).ok);
    // An empty type stands for a project whose kind is not known, which is different from a kind
    // that is not a Windows one.
    struct Case {
        QString path;
        std::optional<QString> type;
        bool expected;
    };
    // A kind counts whatever its case, and also when it is only part of the text, as in "WinUI
    // app". A port on disk outweighs a kind such as "apple_app".
    const Case cases[] = {
        {plain, "windows_csharp", true}, {plain, "WinUI app", true}, {plain, "maui", true},
        {plain, "DotNet", true},         {plain, "apple_app", false}, {plain, std::nullopt, false},
        {ported, "apple_app", true},     {ported, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path + " " + c.type.value_or("-")).toStdString());
        EXPECT_EQ(WindowsPortContext::isWindowsProject(c.path, c.type), c.expected);
    }
}

} // namespace
