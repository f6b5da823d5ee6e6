#pragma once

#include "services/tools/ProgrammingTaskTest.h"

#include <QMutex>
#include <QString>

// The tool catalogue's programming-task test: ToolSelection::isProgrammingTask. Every
// model step of a run asks it about the same task prompt, and the answer takes the whole
// request-understanding pass, so the last prompt's answer is kept.
class IntentProgrammingTaskTest final : public ProgrammingTaskTest {
public:
    bool isProgrammingTask(const QString& prompt) const override;

private:
    mutable QMutex m_mutex; // steps of concurrent runs ask from their own threads
    mutable QString m_lastPrompt;
    mutable bool m_lastAnswer = false;
    mutable bool m_answered = false;
};
