#include "engine/EngineFixture.h"
#include "support/DeclaredTools.h"
#include "support/RunPartsSeed.h"

#include <QJsonObject>

namespace {

// The rows and trace events follow what the called tool declares itself to be, and
// the tools declare their own argument summaries.
class WorkPresenterTest : public EngineFixture {
protected:
    WorkPresenterTest() { declareAllTools(); }
};

TEST_F(WorkPresenterTest, RecordWorkReachesEveryLiveSurface)
{
    AgentSessionStats stats;
    stats.record(ToolKind::read);
    RunPartsSeed(engine.runs()).build().recordStats(stats);
    const QJsonObject args{{"path", "/srv/app/Main.swift"}};
    engine.workPresenter().recordWork(QStringLiteral("read_file"), QStringLiteral("Reading Main.swift"), QStringLiteral("/srv/app/Main.swift"),
                      args, true);
    ASSERT_EQ(engine.live().workTrace().size(), 1);
    const AgentWorkItem item = engine.live().workTrace().first();
    EXPECT_EQ(item.kind, AgentWorkItemKind::read);
    EXPECT_EQ(item.path, QStringLiteral("/srv/app/Main.swift"));
    ASSERT_EQ(engine.live().thoughtLog().size(), 1);
    EXPECT_EQ(engine.live().thoughtLog().first().text,
              QStringLiteral("Reading Main.swift: /srv/app/Main.swift\n  /srv/app/Main.swift"));
    EXPECT_EQ(engine.live().traceEvents().size(), 1) << "the tool's own event; a tool thought adds none";
    EXPECT_EQ(engine.live().liveActivityFeed().size(), 2);
    ASSERT_EQ(engine.live().thinkingLines().size(), 1);
    EXPECT_EQ(engine.live().compactLiveStatus(), QStringLiteral("Reading Main.swift"));
    EXPECT_EQ(engine.live().exploredSummaryLine(), QStringLiteral("Explored 1 file"));
    ASSERT_EQ(engine.live().messages().size(), 1);
    EXPECT_EQ(engine.live().messages().first().role, ChatMessageRole::workTrace);
    EXPECT_EQ(engine.live().messages().first().workItem, item);

    engine.workPresenter().recordWork(QStringLiteral("hyper_army"), QStringLiteral("Army"), QStringLiteral("3 workers"), {}, false);
    EXPECT_EQ(engine.live().traceEvents().size(), 1);
    EXPECT_EQ(engine.live().workTrace().last().kind, AgentWorkItemKind::terminal);
    EXPECT_EQ(engine.live().messages().size(), 1);

    for (int i = 0; i < 80; ++i)
        engine.workPresenter().recordWork(QStringLiteral("spawn_worker"), QStringLiteral("W %1").arg(i), QString(), {}, false);
    EXPECT_EQ(engine.live().workTrace().size(), 80);
    EXPECT_EQ(engine.live().workTrace().first().label, QStringLiteral("W 0"));
    EXPECT_EQ(engine.live().workTrace().first().kind, AgentWorkItemKind::worker);
}

} // namespace
