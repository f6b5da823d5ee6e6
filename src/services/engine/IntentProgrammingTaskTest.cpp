/*
 * Delegates to ToolSelection, so both give the same answer for a prompt.
 */
#include "services/engine/IntentProgrammingTaskTest.h"

#include "services/engine/ToolSelection.h"

bool IntentProgrammingTaskTest::isProgrammingTask(const QString& prompt) const
{
    return ToolSelection::isProgrammingTask(prompt);
}
