#pragma once

#include <QJsonObject>
#include <QString>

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

private:
    AgentEngine& m_engine;
};
