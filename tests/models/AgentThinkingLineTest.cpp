/*
 * Pins two properties of a thinking line: a kind is recognised only from its exact raw text, and
 * equality covers all four fields. The first test also turns each recognised kind back into text,
 * so the two directions can't drift apart.
 */
#include "models/AgentThinkingLine.h"

#include <gtest/gtest.h>

TEST(AgentThinkingLine, AKindComesOnlyFromItsExactRawText)
{
    const struct {
        const char* raw;
        std::optional<AgentThinkingLineKind> kind;
    } cases[] = {
        {"thought", AgentThinkingLineKind::thought},
        {"action", AgentThinkingLineKind::action},
        {"planning", AgentThinkingLineKind::planning},
        {"done", AgentThinkingLineKind::done},
        {"Action", std::nullopt},
        {"ACTION", std::nullopt},
        {" action", std::nullopt},
        {"", std::nullopt},
        {"plan", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(agentThinkingLineKindFromRaw(QString::fromUtf8(c.raw)), c.kind) << c.raw;
        if (c.kind) {
            EXPECT_EQ(toRaw(*c.kind), QString::fromUtf8(c.raw));
        }
    }
}

TEST(AgentThinkingLine, LinesAreEqualOnlyWhenEveryFieldIs)
{
    const AgentThinkingLine line{QUuid::createUuid(), AgentThinkingLineKind::action, QStringLiteral("Reading main.cpp"),
                                 QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    EXPECT_EQ(line, line);

    // Each check starts from a fresh copy and changes one field, so a comparison that skipped it
    // would fail. The trailing space and the single millisecond show that nothing is trimmed or
    // rounded.
    AgentThinkingLine other = line;
    other.id = QUuid::createUuid();
    EXPECT_NE(other, line);
    other = line;
    other.kind = AgentThinkingLineKind::planning;
    EXPECT_NE(other, line);
    other = line;
    other.text = QStringLiteral("Reading main.cpp ");
    EXPECT_NE(other, line);
    other = line;
    other.date = line.date.addMSecs(1);
    EXPECT_NE(other, line);
}
