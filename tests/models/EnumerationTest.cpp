/*
 * Checks the text side of the model enums: their raw texts, the ends of their case lists, and a
 * sample of titles, labels, icons and prefixes. One template takes a list of cases with its two
 * conversion functions and runs them against each other, so covering another enum takes one more
 * call. The later tests pin literal texts, which a round trip can't do: it would still pass if
 * both directions changed together.
 */
#include "models/AgentThoughtEntry.h"
#include "models/AgentTraceEvent.h"
#include "models/AgentWorkItem.h"
#include "models/ChatMessage.h"
#include "models/GitCommitAction.h"
#include "models/JobStatus.h"
#include "models/LiveActivityFeedEntry.h"
#include "models/MainPanel.h"
#include "models/SidebarPanel.h"

#include <gtest/gtest.h>

namespace {

// Every case survives its raw text, the texts are distinct, and a case-changed text
// names nothing.
template <typename Enum, std::size_t N, typename ToRaw, typename FromRaw>
void expectRawRoundTrip(const std::array<Enum, N>& cases, ToRaw toText, FromRaw fromText)
{
    QSet<QString> seen;
    for (Enum value : cases) {
        const QString raw = toText(value);
        SCOPED_TRACE(raw.toStdString());
        EXPECT_EQ(fromText(raw), value);
        // Needs each raw text to hold a lower-case letter: one that toUpper() leaves unchanged
        // would be found again and fail here.
        EXPECT_EQ(fromText(raw.toUpper()), std::nullopt);
        seen.insert(raw);
    }
    // Two cases sharing a text would leave the set short of N, which is deduced from the array and
    // so follows its length.
    EXPECT_EQ(seen.size(), qsizetype(N));
    EXPECT_EQ(fromText(QString()), std::nullopt);
}

TEST(Enumerations, RawTextsRoundTrip)
{
    // The generic lambda picks the toRaw for the enum at hand; the bare name serves several types
    // and could not be deduced as a template argument.
    expectRawRoundTrip(allAgentThoughtPhases(), [](auto v) { return toRaw(v); }, agentThoughtPhaseFromRaw);
    expectRawRoundTrip(allAgentTraceEventKinds(), [](auto v) { return toRaw(v); }, agentTraceEventKindFromRaw);
    expectRawRoundTrip(allAgentWorkItemKinds(), [](auto v) { return toRaw(v); }, agentWorkItemKindFromRaw);
    expectRawRoundTrip(allLiveActivityFeedKinds(), [](auto v) { return toRaw(v); }, liveActivityFeedKindFromRaw);
    expectRawRoundTrip(allGitCommitActions(), [](auto v) { return toRaw(v); }, gitCommitActionFromRaw);
    expectRawRoundTrip(allSidebarPanels(), [](auto v) { return toRaw(v); }, sidebarPanelFromRaw);
    expectRawRoundTrip(allChatMessageRoles(), [](auto v) { return caseName(v); }, chatMessageRoleFromCaseName);
    // Written out by hand, here and for MainPanel, so a case added to either enum is covered only
    // once it is named in its list.
    expectRawRoundTrip(std::array{JobStatus::queued, JobStatus::running, JobStatus::done,
                                  JobStatus::failed, JobStatus::cancelled},
                       [](auto v) { return toRaw(v); }, jobStatusFromRaw);
    expectRawRoundTrip(std::array{MainPanel::editor, MainPanel::browser, MainPanel::terminal,
                                  MainPanel::media, MainPanel::games, MainPanel::canvas,
                                  MainPanel::vault},
                       [](auto v) { return toRaw(v); }, mainPanelFromRaw);
}

TEST(Enumerations, CasesComeInTheirDisplayOrder)
{
    EXPECT_EQ(toRaw(allSidebarPanels().front()), QStringLiteral("chats"));
    EXPECT_EQ(toRaw(allSidebarPanels().back()), QStringLiteral("games"));
    EXPECT_EQ(toRaw(allGitCommitActions().front()), QStringLiteral("createBranchCommitPush"));
    EXPECT_EQ(toRaw(allGitCommitActions().back()), QStringLiteral("commitCreatePR"));
    EXPECT_EQ(caseName(allChatMessageRoles().back()), QStringLiteral("workTrace"));
    EXPECT_EQ(toRaw(allAgentThoughtPhases().back()), QStringLiteral("done"));
    EXPECT_EQ(toRaw(allAgentTraceEventKinds().back()), QStringLiteral("status"));
}

TEST(Enumerations, DisplayTextsAndSymbols)
{
    EXPECT_EQ(sidebarPanelFromRaw(QStringLiteral("Chats")), std::nullopt);
    // The title is free to differ from the raw text: the panel read from "chats" is titled
    // "Repositories".
    EXPECT_EQ(title(*sidebarPanelFromRaw(QStringLiteral("chats"))), QStringLiteral("Repositories"));
    EXPECT_EQ(icon(SidebarPanel::projects), QStringLiteral("folder.fill.badge.gearshape"));
    EXPECT_EQ(icon(SidebarPanel::games), QStringLiteral("gamecontroller.fill"));

    EXPECT_EQ(label(AgentThoughtPhase::reasoning), QStringLiteral("Thought"));
    EXPECT_EQ(label(AgentThoughtPhase::route), QStringLiteral("Routing"));
    EXPECT_EQ(icon(AgentThoughtPhase::done), QStringLiteral("checkmark.circle.fill"));

    EXPECT_EQ(icon(AgentTraceEventKind::nextStep), QStringLiteral("arrow.turn.down.right"));
    EXPECT_EQ(icon(AgentTraceEventKind::status), QStringLiteral("dot.radiowaves.left.and.right"));
    EXPECT_EQ(icon(AgentWorkItemKind::plan), QStringLiteral("list.bullet.clipboard"));

    EXPECT_EQ(prefix(LiveActivityFeedKind::terminal), QString(QChar(0x25B8)));
    // Above U+FFFF a character takes two UTF-16 units, which a single QChar can't hold, hence
    // fromUcs4() for these two.
    EXPECT_EQ(prefix(LiveActivityFeedKind::thought), QString::fromUcs4(U"\U0001F4AD"));
    EXPECT_EQ(prefix(LiveActivityFeedKind::audit), QString::fromUcs4(U"\U0001F50D"));
    EXPECT_EQ(prefix(LiveActivityFeedKind::failure), QString(QChar(0x274C)));
}

} // namespace
