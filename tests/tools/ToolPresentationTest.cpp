#include "services/engine/live/ToolCallWording.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/jobs/JobProgress.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/tools/ToolDispatcher.h"
#include "support/DeclaredTools.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// How every accepted tool name (and one no tool answers to) is shown for a few typical
// argument sets: its symbol, cursor line, summary, argument summary, progress label and
// live status. The answers as they stood before the tools declared their own wording are
// kept in tests/tools/data/tool-presentation.json; the declared wording equals them.
namespace {

QList<QJsonObject> typicalArguments()
{
    return {
        {},
        {{"path", "/srv/app/Main.swift"}, {"query", "TODO"}},
        {{"path", "/w/Notes/InputLevelView.swift"},
         {"command", "xcodebuild -scheme Notes"},
         {"pattern", "*.swift"},
         {"url", "https://example.com/docs"},
         {"text", "OK"},
         {"selector", "#ok"}},
        {{"command", "scp a.txt host:/tmp"}, {"selector", "#name"}, {"path", 42}},
    };
}

QJsonObject presentation(const QString& name, const QJsonObject& args)
{
    const QString status = AgentWorkStatus::subStatusForTool(name, args, QStringLiteral("/w/Notes"), std::nullopt, 2,
                                                             QStringLiteral("Expected ';' after expression"));
    return {
        {"icon", ToolCallWording::activityIcon(name)},
        {"line", ToolCallWording::derozuStyleLine(name, args)},
        {"summary", ToolCallWording::humanSummary(name, args)},
        {"argsSummary", ToolCallWording::toolArgsSummary(name, args)},
        {"label", JobProgress::toolLabel(name)},
        {"status", status},
    };
}

// In a home of its own, so that no path of the argument sets lies inside it.
class ToolPresentationTest : public TestHomeFixture {
protected:
    ToolPresentationTest() { declareAllTools(); }
};

} // namespace

TEST_F(ToolPresentationTest, EveryToolNameIsShownAsCaptured)
{
    QStringList names = ToolExecutor::acceptedToolNames();
    names.append(QStringLiteral("deploy_to_cloud"));
    names.sort();
    const QList<QJsonObject> argumentSets = typicalArguments();

    QHash<QPair<QString, int>, QJsonObject> captured;
    QFile file(QStringLiteral(DUZIVE_TOOL_CAPTURE_DIR "/tool-presentation.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        QJsonObject row = value.toObject();
        const QString name = row.take(QStringLiteral("name")).toString();
        const int arguments = row.take(QStringLiteral("arguments")).toInt();
        captured.insert({name, arguments}, row);
    }
    ASSERT_EQ(captured.size(), names.size() * argumentSets.size());

    for (const QString& name : names) {
        for (qsizetype i = 0; i < argumentSets.size(); ++i) {
            SCOPED_TRACE(name.toStdString() + " with argument set " + std::to_string(i));
            const QJsonObject expected = captured.value({name, int(i)});
            const QJsonObject actual = presentation(name, argumentSets.at(i));
            for (auto it = expected.begin(); it != expected.end(); ++it)
                EXPECT_EQ(actual.value(it.key()).toString().toStdString(), it.value().toString().toStdString()) << it.key().toStdString();
        }
    }
}
