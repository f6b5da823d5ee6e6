#pragma once

#include "models/FileToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The file tools: reading, writing, editing, listing, creating and deleting, and the
// file-name search. The write guards and the delete audit belong to the dispatcher.
void registerFileToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
