#include "services/tools/FileToolHandlers.h"

#include "services/tools/DeletePath.h"
#include "services/tools/EditFile.h"
#include "services/tools/FileSearch.h"
#include "services/tools/ListDirectory.h"
#include "services/tools/ReadFile.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/WriteFile.h"

namespace ToolExecutor {

void registerFileToolHandlers(ToolRegistry& registry)
{
    const QString path = QStringLiteral("path");
    registry.add(QStringLiteral("read_file"), [path](const ToolCall& call) {
        return readFile(str(call.args, path), integer(call.args, QStringLiteral("max_lines"), 500));
    });
    // The dispatcher's guards have passed before a handler runs, so the content is
    // only read for a write that may go ahead.
    registry.setHandler(QStringLiteral("write_file"), [path](const ToolCall& call) {
        return writeFile(str(call.args, path), str(call.args, QStringLiteral("content")));
    });
    registry.setHandler(QStringLiteral("edit_file"), [path](const ToolCall& call) {
        return editFile(str(call.args, path), str(call.args, QStringLiteral("old_string")),
                        str(call.args, QStringLiteral("new_string")));
    });
    registry.add(QStringLiteral("list_directory"), [](const ToolCall& call) {
        return listDirectory(workingPath(call.args, call.projectRoot));
    });
    registry.setHandler(QStringLiteral("create_directory"), [path](const ToolCall& call) {
        return createDirectory(str(call.args, path));
    });
    registry.add(QStringLiteral("delete_path"), [path](const ToolCall& call) {
        return deletePath(str(call.args, path));
    });
    registry.add(QStringLiteral("glob_files"), [](const ToolCall& call) {
        return globFiles(str(call.args, QStringLiteral("pattern")), workingPath(call.args, call.projectRoot), call.cancel);
    });
}

} // namespace ToolExecutor
