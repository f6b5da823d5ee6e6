#pragma once

#include "services/tools/ProgrammingTaskTest.h"

// The tool catalogue's programming-task test: ToolSelection::isProgrammingTask.
class IntentProgrammingTaskTest final : public ProgrammingTaskTest {
public:
    bool isProgrammingTask(const QString& prompt) const override;
};
