#include "support/TestHome.h"

#include "platform/DateCodec.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"

#include <QDir>
#include <QJsonArray>

namespace {

class ProjectRegistryTest : public TestHomeFixture {};

TEST_F(ProjectRegistryTest, SavedListLoadsBackInOrder)
{
    const QList<ScaffoldedProject> projects{
        {QStringLiteral("Weather"), QStringLiteral("/p/Weather"), QStringLiteral("apple_app"),
         DateCodec::fromReferenceSeconds(800000000.125)},
        {QStringLiteral("Calc"), QStringLiteral("/p/Calc"), QStringLiteral("python_server"),
         DateCodec::fromReferenceSeconds(1.5)},
    };
    ProjectRegistry writer;
    writer.setProjects(projects);
    writer.save();

    const QByteArray stored = ProjectRegistry::storedList.value();
    const QJsonObject first = QJsonDocument::fromJson(stored).array().at(0).toObject();
    EXPECT_EQ(first.keys(), (QStringList{"createdAt", "name", "path", "type"}));
    EXPECT_DOUBLE_EQ(first.value("createdAt").toDouble(), 800000000.125);

    ProjectRegistry reader;
    EXPECT_EQ(reader.projects(), projects);
}

TEST_F(ProjectRegistryTest, UndecodableStoredListChangesNothing)
{
    ProjectRegistry registry;
    const QList<ScaffoldedProject> current{
        {QStringLiteral("Weather"), QStringLiteral("/p/Weather"), QStringLiteral("apple_app"),
         DateCodec::fromReferenceSeconds(1)}};
    registry.setProjects(current);
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray(R"([{"name":"A","path":"/a","type":"x"}])"),
                                    QByteArray(R"({"name":"A"})")}) {
        ProjectRegistry::storedList.set(bytes);
        registry.load();
        EXPECT_EQ(registry.projects(), current) << bytes.toStdString();
    }
}

TEST_F(ProjectRegistryTest, ChangesAreAnnounced)
{
    ProjectRegistry registry;
    int changes = 0;
    QObject::connect(&registry, &ProjectRegistry::projectsChanged, [&] { ++changes; });
    const QList<ScaffoldedProject> one{{QStringLiteral("A"), QStringLiteral("/a"), QStringLiteral("x"),
                                        DateCodec::fromReferenceSeconds(0)}};
    registry.setProjects(one);
    registry.setProjects(one);
    EXPECT_EQ(changes, 1);
}

} // namespace

namespace {

TEST_F(ProjectRegistryTest, VisibleProjectsSkipMissingHiddenExcludedAndRepeatedNames)
{
    DuziveInstallLayout::resetForTesting();
    const QString root = DuziveInstallLayout::projectsRoot();
    for (const char* name : {"Weather", "Calc", "Calc2", "Gone2"})
        ASSERT_TRUE(QDir().mkpath(root + "/" + name));
    const QString desktop = QDir::homePath() + "/Desktop";
    ASSERT_TRUE(QDir().mkpath(desktop));
    ProjectRegistry registry;
    const ScaffoldedProject weather{"Weather", root + "/Weather", "apple_app", {}};
    const ScaffoldedProject calc{"Calc", root + "/Calc", "apple_app", {}};
    registry.setProjects({
        weather,
        {"Gone", root + "/Gone", "apple_app", {}},            // folder missing
        {"Desktop", desktop, "apple_app", {}}, // a personal folder
        calc,
        {"calc", root + "/Calc2", "apple_app", {}},           // same name, other letter case
        {"Gone2", root + "/Gone2", "apple_app", {}},          // excluded by the user
    });
    ProjectRegistry::excludedPaths.set({(root + "/Gone2").toLower()});
    EXPECT_EQ(registry.visibleProjects(), (QList<ScaffoldedProject>{weather, calc}));
}

} // namespace
