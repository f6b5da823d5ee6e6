#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class ActivityRecorder;
class ChatRows;
class ReasoningTrace;

// How a tool call shows on the live surfaces: one recorded action on each of them (the
// work trace, the thought log, the reasoning timeline, the live feed, the thinking
// lines, the explored summary and, when asked, the chat). Main thread only.
class WorkPresenter {
public:
    // `exploredSummary` is the run's explored-so-far line, read after each action.
    WorkPresenter(ActivityRecorder& activity, ReasoningTrace& trace, ChatRows& rows,
                  std::function<QString()> exploredSummary);

    // Records one tool action on every live surface; the line and the summary are
    // redacted first.
    void recordWork(const QString& tool, const QString& line, const QString& summary, const QJsonObject& args,
                    bool logToChat);
    // The same for a run that knows its own task row (none: the run has no row).
    void recordRunWork(const std::optional<QUuid>& row, const QString& tool, const QString& line,
                       const QString& summary, const QJsonObject& args, bool logToChat);

private:
    // `runRow` null: the live task row.
    void record(const std::optional<QUuid>* runRow, const QString& tool, const QString& rawLine,
                const QString& rawSummary, const QJsonObject& args, bool logToChat);

    ActivityRecorder& m_activity;
    ReasoningTrace& m_trace;
    ChatRows& m_rows;
    std::function<QString()> m_exploredSummary;
};
