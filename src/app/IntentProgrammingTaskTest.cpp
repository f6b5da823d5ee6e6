#include "app/IntentProgrammingTaskTest.h"

#include "services/engine/common/ToolSelection.h"

bool IntentProgrammingTaskTest::isProgrammingTask(const QString& prompt) const
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_answered && prompt == m_lastPrompt)
            return m_lastAnswer;
    }
    const bool answer = ToolSelection::isProgrammingTask(prompt);
    QMutexLocker lock(&m_mutex);
    m_lastPrompt = prompt;
    m_lastAnswer = answer;
    m_answered = true;
    return answer;
}
