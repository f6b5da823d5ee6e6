#pragma once

#include <QString>

namespace AllModelsOrchestrator {

// ---- programming-task test --------------------------------------------------------
// True when the lower-cased prompt contains any of the programming-task keywords as a
// substring ("encode" holds "code"); false for a prompt without one, the empty one too.
bool isProgrammingTask(const QString& prompt);

} // namespace AllModelsOrchestrator
