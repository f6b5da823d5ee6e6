#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

class AgentEngine;

// How a tool call shows on the live surfaces: one recorded action on each of them (the
// work trace, the thought log, the reasoning timeline, the live feed, the thinking
// lines, the explored summary and, when asked, the chat). Main thread only.
class WorkPresenter {
public:
    explicit WorkPresenter(AgentEngine& engine);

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

    AgentEngine& m_engine;
};
