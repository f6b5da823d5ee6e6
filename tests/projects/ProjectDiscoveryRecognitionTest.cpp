/*
 * Checks on real folders how ProjectDiscovery tells a project from a plain folder, picks its kind,
 * lists its scan roots and reads a modification date. The fixture supplies a test home, and
 * folderWith() builds a folder there for a table row or a single test. Recognition and kind are
 * asked separately about the same folder, since a folder that is no project still gets a kind.
 */
#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/projects/ProjectDiscovery.h"

#include <QSet>

namespace {

class ProjectRecognitionTest : public DuziveInstallLayoutFixture {
protected:
    // A folder holding `entries`; a name ending in "/" is a folder.
    QString folderWith(const QString& name, const QStringList& entries)
    {
        const QString folder = testHome.path("scan/" + name);
        makeFolderWith(folder, entries);
        return folder;
    }
};

TEST_F(ProjectRecognitionTest, RecognitionAndKind)
{
    struct Case {
        QString name;
        QStringList entries;
        bool project;
        QString kind;
    };
    // Rows with several markers fix which one wins: project.yml beats index.html in AppleSite, but
    // Windows/ beats project.yml in Ported. "project" is also the fallback kind, so only the bool
    // separates SwiftPackage from Notes.
    const QList<Case> cases{
        {"SwiftPackage", {"Package.swift"}, true, "project"},
        {"XcodeOnly", {"Orbit.xcodeproj/"}, true, "project"},
        {"AppleSite", {"project.yml", "index.html"}, true, "apple_app"},
        {"Ported", {"Windows/", "project.yml", "requirements.txt"}, true, "windows_csharp"},
        {"DotNet", {"Orbit.csproj", "index.html"}, true, "windows_csharp"},
        {"Sketch", {"blink.ino", "requirements.txt"}, true, "arduino"},
        {"Server", {"requirements.txt", "index.html"}, true, "python_server"},
        {"Site", {"index.html", "CMakeLists.txt"}, true, "html_site"},
        {"Native", {"CMakeLists.txt"}, true, "cpp_app"},
        // The kind looks at direct entries only.
        {"NestedSketch", {"Blink/", "Blink/Blink.ino"}, true, "project"},
        {"DeepSketch", {"a/", "a/b/", "a/b/Blink.ino"}, false, "project"},
        {"UpperCaseSuffix", {"BLINK.INO"}, false, "project"},
        {"WindowsFile", {"Windows"}, false, "project"},
        {"Notes", {"README.md", "src/"}, false, "project"},
        {"Empty", {}, false, "project"},
    };
    for (const Case& c : cases) {
        const QString folder = folderWith(c.name, c.entries);
        EXPECT_EQ(ProjectDiscovery::looksLikeProject(folder), c.project) << c.name.toStdString();
        EXPECT_EQ(ProjectDiscovery::inferType(folder), c.kind) << c.name.toStdString();
    }
    const QString missing = testHome.path("scan/Missing");
    EXPECT_FALSE(ProjectDiscovery::looksLikeProject(missing));
    EXPECT_EQ(ProjectDiscovery::inferType(missing), "project");
}

TEST_F(ProjectRecognitionTest, ScanRootsAreTheExistingOnes)
{
    // This call creates the folder it returns, so exactly one root exists before the next two are
    // made.
    const QString support = ProjectDiscovery::duziveProjectsRoot();
    EXPECT_EQ(ProjectDiscovery::knownScanRoots(), QStringList{support});

    makeDir(DuziveInstallLayout::projectsRoot());
    makeDir(DuziveInstallLayout::cloudTempRoot() + "/");
    const QStringList roots = ProjectDiscovery::knownScanRoots();
    // The set comparison leaves the order open, and the size check catches a root listed twice,
    // which a set would hide.
    EXPECT_EQ(QSet<QString>(roots.cbegin(), roots.cend()),
              (QSet<QString>{support, DuziveInstallLayout::projectsRoot(), DuziveInstallLayout::cloudTempRoot()}));
    EXPECT_EQ(roots.size(), 3);
}

TEST_F(ProjectRecognitionTest, ModificationDateIsTheItemsOwn)
{
    const QString item = folderWith("Dated", {"notes.txt"}) + "/notes.txt";
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    QFile file(item);
    // QFile sets a file time only while the file is open.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(ProjectDiscovery::modifiedDate(item), std::optional(when));

    const QString link = testHome.path("scan/DatedLink");
    ASSERT_TRUE(QFile::link(item, link));
    // The link was made just now, so its own date cannot be the one from 2020 given to its target.
    const auto linkDate = ProjectDiscovery::modifiedDate(link);
    ASSERT_TRUE(linkDate.has_value());
    EXPECT_NE(*linkDate, when) << "the link's own date, not its target's";

    EXPECT_EQ(ProjectDiscovery::modifiedDate(testHome.path("scan/Missing")), std::nullopt);
}

} // namespace
