#pragma once

#include "models/ChatAttachment.h"
#include "services/jobs/ParsedUserJob.h"

#include <QList>
#include <QString>
#include <optional>

struct RequestReading;
struct RunParts;
class ForegroundRunner;
class RunBuildState;
class RunFlows;

// The live panel of a foreground request: its opening (the live state reset, the
// request read, its task row first, the header clock, the heartbeat and the approach
// announced) and its close. Main thread only.
class ThinkingPanel {
public:
    // The run parts the panel opens and closes with: the foreground run's task row and
    // parsed request, its build state (started afresh), and the mode of the latest run.
    struct Siblings {
        ForegroundRunner& foreground;
        RunBuildState& build;
        const RunFlows& flows;
    };

    ThinkingPanel(const RunParts& parts, Siblings siblings) : m_parts(parts), m_siblings(siblings) {}
    ThinkingPanel(const ThinkingPanel&) = delete;
    ThinkingPanel& operator=(const ThinkingPanel&) = delete;

    // Opens the live panel of a foreground request: resets the live state, reads the
    // request, puts its task row first, starts the header clock and the heartbeat and
    // announces the approach on every live surface. An empty prompt stands for a task
    // read from the attachments. `reading` is the request's, read again only for another
    // text (the trimmed prompt, the attachments' task).
    void beginThinking(const QString& prompt, const QList<ChatAttachment>& attachments,
                       const std::optional<QString>& projectRoot, const RequestReading* reading = nullptr);
    // Closes the panel: finishes the task row, posts the final thought, clears the clock
    // when no other task runs, then saves and pushes the chat. A run the user stopped
    // says it stopped, not that it finished.
    void finishThinking(const std::optional<QString>& result, bool failed, bool stopped = false);

private:
    // The situation, understanding and plan thoughts of a parsed request.
    void emitDerozuBrainPlan(const ParsedUserJob& job);

    const RunParts& m_parts;
    const Siblings m_siblings;
};
