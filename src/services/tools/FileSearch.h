#pragma once

#include "services/foundation/WorkspacePath.h"
#include "services/tools/ToolResult.h"

#include <QString>
#include <QStringList>

class CancelToken;

#include <optional>

namespace ToolExecutor {

// The find command line that prints, each ended by a NUL, the regular files under
// `root` the agent may read (AgentFileRule.h): nothing inside a hidden entry or a vault,
// no hard link to a hidden file, no folder named in `skippedFolders`. A search pipes it
// into what reads them; `refusal` is set instead when `root` itself is hidden.
struct ReadableFiles {
    QString command;
    std::optional<QString> refusal;
};
ReadableFiles readableFilesCommand(const QString& root, const QStringList& skippedFolders = {});
// The same for a root already made: it is not normalised again.
ReadableFiles readableFilesCommand(const WorkspacePath& root, const QStringList& skippedFolders = {});

// A recursive fixed-string search through the shell runner: file, line number and line
// of at most `max` matches, binary files skipped, errors suppressed; "(no output)" when
// nothing matches. Streams like any run. Only the readable files are searched; a root
// hidden from the agent is refused.
ToolResult searchFiles(const QString& query, const QString& root, qint64 max, const CancelToken* cancel = nullptr);
ToolResult searchFiles(const QString& query, const WorkspacePath& root, qint64 max, const CancelToken* cancel = nullptr);

// The paths under `root` whose names match the shell pattern, at most 80, nothing under
// a ".git" folder nor inside what is hidden from the agent; "(no output)" when none
// match. A root hidden from the agent is refused.
ToolResult globFiles(const QString& pattern, const QString& root, const CancelToken* cancel = nullptr);
ToolResult globFiles(const QString& pattern, const WorkspacePath& root, const CancelToken* cancel = nullptr);

} // namespace ToolExecutor
