#pragma once

#include "services/engine/common/AgentSessionStats.h"
#include "services/jobs/ParsedUserJob.h"

#include <QString>
#include <optional>
#include <set>

// What the foreground run has done so far, as the loop reports it: its counters, the
// on-complete actions done for its request, and the Xcode build attempt and last build
// error its live status words. A new live panel starts it afresh. Main thread only.
class RunBuildState {
public:
    const AgentSessionStats& stats() const { return m_stats; }
    // The run's counters as the loop last reported them.
    void recordStats(const AgentSessionStats& stats) { m_stats = stats; }

    const std::set<ParsedUserJob::OnCompleteAction>& fulfilledOnComplete() const { return m_fulfilledOnComplete; }
    void markOnCompleteFulfilled(ParsedUserJob::OnCompleteAction action) { m_fulfilledOnComplete.insert(action); }
    void clearFulfilledOnComplete() { m_fulfilledOnComplete.clear(); }

    qint64 xcodeBuildAttempt() const { return m_xcodeBuildAttempt; }
    void recordXcodeBuildAttempt(qint64 attempt) { m_xcodeBuildAttempt = attempt; }

    // The latest build error, none once a build succeeded.
    const std::optional<QString>& lastBuildError() const { return m_lastBuildError; }
    void recordBuildError(const std::optional<QString>& error) { m_lastBuildError = error; }

private:
    AgentSessionStats m_stats;
    std::set<ParsedUserJob::OnCompleteAction> m_fulfilledOnComplete;
    qint64 m_xcodeBuildAttempt = 0;
    std::optional<QString> m_lastBuildError;
};
