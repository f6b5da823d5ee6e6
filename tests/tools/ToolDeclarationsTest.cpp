#include "services/tools/OllamaTools.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"
#include "support/DeclaredTools.h"
#include "support/TestHome.h"
#include "app/ToolDeclarations.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

// Every area's tool declarations, as the application makes them. The catalogue, the
// programming subset and the accepted names as they stood before the areas declared their
// tools are kept in tests/tools/data: what is built from the declarations equals them.
namespace {

QByteArray captured(const char* name)
{
    QFile file(QStringLiteral(DUZIVE_TOOL_CAPTURE_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QStringList capturedNames(const char* name)
{
    QStringList names;
    for (const QJsonValue& value : QJsonDocument::fromJson(captured(name)).array())
        names.append(value.toString());
    return names;
}

// In a home of its own: the dispatcher reads the browser switch from the defaults.
class ToolDeclarationsTest : public TestHomeFixture {
protected:
    ToolDeclarationsTest() { declareAllTools(); }
};

} // namespace

TEST_F(ToolDeclarationsTest, CatalogueEqualsTheCapturedOneByteForByte)
{
    const QByteArray built = QJsonDocument(OllamaTools::definitions()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(built.toStdString(), captured("tools-catalogue.json").toStdString());
}

TEST_F(ToolDeclarationsTest, ProgrammingSubsetEqualsTheCapturedOne)
{
    const QStringList expected = capturedNames("programming-tools.json");
    ASSERT_EQ(expected.size(), 15);
    EXPECT_EQ(OllamaTools::buildToolNames(), QSet<QString>(expected.begin(), expected.end()));

    QStringList subset;
    for (const QJsonValue& entry : OllamaTools::definitions()) {
        const QString name = entry.toObject().value(QLatin1String("function")).toObject().value(QLatin1String("name")).toString();
        if (OllamaTools::buildToolNames().contains(name))
            subset.append(name);
    }
    EXPECT_EQ(subset, expected);
}

TEST_F(ToolDeclarationsTest, AcceptedNamesAndTheirMainNamesEqualTheCapturedTable)
{
    QHash<QString, QString> expected;
    for (const QJsonValue& row : QJsonDocument::fromJson(captured("accepted-names.json")).array()) {
        const QJsonArray names = row.toArray();
        for (const QJsonValue& name : names)
            expected.insert(name.toString(), names.first().toString());
    }
    ASSERT_EQ(expected.size(), 105);
    // Declared since, without a catalogue entry: the system audit the tool step used to
    // run by its name.
    expected.insert(QStringLiteral("duzive_system_audit"), QStringLiteral("duzive_system_audit"));

    QHash<QString, QString> actual;
    for (const QString& name : ToolExecutor::acceptedToolNames())
        actual.insert(name, ToolExecutor::mainToolName(name).value_or(QString()));
    EXPECT_EQ(actual, expected);
}

TEST_F(ToolDeclarationsTest, EveryToolIsDeclaredOnceWithItsEntriesAndAHandlerOrThePlaceholder)
{
    // Into an empty registry: every declaration adds a tool of its own, none replaces or
    // is refused for a name another tool holds (the table above would then lack it).
    ToolRegistry registry;
    ToolDeclarations::declareAll(registry, [] { return QStringLiteral("127.0.0.1"); });
    const QList<ToolSpec> declaredTools = registry.tools();
    EXPECT_EQ(declaredTools.size(), 83);
    EXPECT_EQ(registry.generation(), quint64(declaredTools.size()));

    QSet<int> ranks;
    for (const ToolSpec& declared : declaredTools) {
        for (const ToolCatalogueEntry& entry : declared.catalogue) {
            EXPECT_TRUE(declared.names().contains(entry.name)) << entry.name.toStdString();
            EXPECT_FALSE(ranks.contains(entry.rank)) << entry.name.toStdString();
            ranks.insert(entry.rank);
        }
        // A tool without a handler answers the placeholder under any of its names.
        if (!ToolRegistry::shared().handler(declared.name)) {
            for (const QString& name : declared.names())
                EXPECT_EQ(ToolExecutor::run(name, {}, std::nullopt),
                          QStringLiteral("Error: ") + name + QStringLiteral(" is not available in this build yet"));
        }
    }
    EXPECT_EQ(ranks.size(), 70);
}
