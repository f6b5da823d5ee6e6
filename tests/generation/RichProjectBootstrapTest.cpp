#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/generation/MoonFlightSimulatorTemplate.h"
#include "services/generation/RichProjectBootstrap.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"

#include <QDir>

namespace {

const QString kInstallLine = QStringLiteral("⚠️ Complete install setup first (Settings → Beta → Change install location).");

class RichProjectBootstrapTest : public TestHomeFixture {
protected:
    RichProjectBootstrapTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        SubProjectStore::shared().setSubProjects({});
        SubProjectStore::shared().setActiveSubProject(std::nullopt);
    }
    ~RichProjectBootstrapTest() override
    {
        SubProjectStore::shared().setSubProjects({});
        SubProjectStore::shared().setActiveSubProject(std::nullopt);
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // A complete install: the layout with its application bundle and projects folder.
    void install()
    {
        const QString root = testHome.path(QStringLiteral("Install"));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/DUZIVE.app")));
        ASSERT_TRUE(DuziveInstallLayout::save(
            {root, root + QStringLiteral("/DUZIVE.app"), root + QStringLiteral("/Projects"), root + QStringLiteral("/Data"), "1", 0}));
        ASSERT_TRUE(QDir().mkpath(projects()));
    }
    static QString projects() { return DuziveInstallLayout::projectsRoot(); }
    static QString folder(const QString& name) { return PathText::join(projects(), name); }
    static QStringList run(bool frontier = false)
    {
        return RichProjectBootstrap::ensureCanonicalProjects([frontier] { return frontier; });
    }
    static QStringList namesOf(const QStringList& lines)
    {
        QStringList names;
        for (const QString& line : lines)
            names.append(line.mid(2).section(QStringLiteral(" — "), 0, 0).trimmed());
        return names;
    }
    // Writes the moon flight simulator's content view over a sample's.
    static void putMoonViewInto(const QString& name)
    {
        const ProjectFileSet moon = MoonFlightSimulatorTemplate::files(name, name);
        for (const ProjectFile& file : moon) {
            if (file.path == QLatin1String("Sources/ContentView.swift")) {
                ASSERT_TRUE(writeTestFile(folder(name) + QStringLiteral("/Sources/ContentView.swift"), file.content.toUtf8()));
            }
        }
    }

    TestClock::Scope clockScope;
};

TEST_F(RichProjectBootstrapTest, GatesLeaveTheDiskAloneWithTheirOneLine)
{
    // No install layout yet.
    EXPECT_EQ(run(), QStringList{kInstallLine});
    EXPECT_FALSE(QFileInfo::exists(projects()));

    // A remote model writes real code: nothing is scaffolded, even with every folder missing.
    install();
    EXPECT_EQ(run(true), QStringList{QStringLiteral(
                             "⏭️ Frontier model active — skipping canonical template scaffolds (AI writes real code on request).")});
    for (const RichProjectBootstrap::CanonicalProject& sample : RichProjectBootstrap::canonicalProjects())
        EXPECT_FALSE(QFileInfo::exists(folder(sample.name))) << sample.name.toStdString();

    // A projects folder removed after the layout was written.
    ASSERT_TRUE(QDir(projects()).removeRecursively());
    EXPECT_EQ(run(), QStringList{kInstallLine});
    EXPECT_FALSE(QFileInfo::exists(projects()));
}

TEST_F(RichProjectBootstrapTest, WritesEverySampleOnceAndThenOnlyWhatIsStillAShell)
{
    install();
    const QStringList first = run();
    const QStringList all{"RovevovovareRurEvirori", "MoonFlightSimulator", "VoiceRecorderPro", "AdvancedCalculator",
                          "BusinessCalculator", "Bittorrent", "FRPServerSetup"};
    EXPECT_EQ(namesOf(first), all);
    for (const QString& line : first) {
        // Each report is longer than its line keeps: cut at 120 characters.
        const QString report = line.section(QStringLiteral(" — "), 1);
        EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded "))) << line.toStdString();
        EXPECT_EQ(Text::length(report), 120) << line.toStdString();
    }
    for (const QString& name : all)
        EXPECT_TRUE(QFileInfo(folder(name) + QStringLiteral("/project.yml")).isFile()) << name.toStdString();
    EXPECT_FALSE(SubProjectStore::shared().subProjects().isEmpty());

    // Only the browser sample, which no template writes, is still the bootstrap shell.
    EXPECT_EQ(namesOf(run()), QStringList{"RovevovovareRurEvirori"});

    // A working browser there is kept, and with nothing written the sub-project list is
    // not rescanned.
    const QString browser = folder(QStringLiteral("RovevovovareRurEvirori"));
    ASSERT_TRUE(QDir(browser + QStringLiteral("/Sources")).removeRecursively());
    ASSERT_TRUE(writeTestFile(browser + QStringLiteral("/Sources/ContentView.swift"),
                              "struct ContentView { let store: BrowserStore }\n"));
    for (const char* file : {"Sources/BrowserApp.swift", "Sources/BrowserStore.swift"})
        ASSERT_TRUE(writeTestFile(browser + QLatin1Char('/') + QLatin1String(file),
                                  "import WebKit\nlet wk = WKWebView()\nfunc go() { webView.load(URLRequest(url: u)) }\nlet addressBar = 1\n"));
    SubProjectStore::shared().setSubProjects({});
    EXPECT_EQ(run(), QStringList());
    EXPECT_TRUE(SubProjectStore::shared().subProjects().isEmpty());
}

TEST_F(RichProjectBootstrapTest, AFolderHoldingAnotherAppIsReplacedAndAnUnreadableViewIsLeft)
{
    install();
    ASSERT_EQ(run().size(), 7);
    putMoonViewInto(QStringLiteral("AdvancedCalculator"));
    putMoonViewInto(QStringLiteral("FRPServerSetup"));
    // Only the samples with a rule of their own are checked for the wrong app.
    putMoonViewInto(QStringLiteral("BusinessCalculator"));
    // The torrent sample without its content view is no shell (three sources remain): left.
    ASSERT_TRUE(QFile::remove(folder(QStringLiteral("Bittorrent")) + QStringLiteral("/Sources/ContentView.swift")));

    const QStringList lines = run();
    EXPECT_EQ(namesOf(lines), (QStringList{"RovevovovareRurEvirori", "AdvancedCalculator", "FRPServerSetup"}));
    EXPECT_TRUE(QFile::exists(folder(QStringLiteral("AdvancedCalculator")) + QStringLiteral("/Sources/Services/CalculatorEngine.swift")));
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("Bittorrent")) + QStringLiteral("/Sources/ContentView.swift")));

    // A torrent content view without the store is the wrong app.
    ASSERT_TRUE(writeTestFile(folder(QStringLiteral("Bittorrent")) + QStringLiteral("/Sources/ContentView.swift"),
                              "struct ContentView {}\n"));
    EXPECT_EQ(namesOf(run()), (QStringList{"RovevovovareRurEvirori", "Bittorrent"}));
    EXPECT_TRUE(QFile::exists(folder(QStringLiteral("Bittorrent")) + QStringLiteral("/Sources/Services/TorrentStore.swift")));
}

} // namespace
