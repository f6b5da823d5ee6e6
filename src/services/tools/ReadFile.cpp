#include "services/tools/ReadFile.h"

#include "platform/Utf8File.h"
#include "services/foundation/AgentFileRule.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/FileToolHandlers.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"

#include <algorithm>

namespace ToolExecutor {

ToolResult readFile(const QString& path, qint64 maxLines)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (auto refusal = validateFilePath(target, QString(FileTools::readFile)))
        return ToolResult::failure(*refusal);
    // The rule judges the path as given and the opened file (the normalised path), and
    // the text comes from that same descriptor: a link swapped in after the check is
    // never read.
    const AgentFileRule::ReadForAgent read = AgentFileRule::readForAgent(path, Utf8File::kDefaultMaxBytes);
    if (read.refusal)
        return ToolResult::failure(*read.refusal);
    const std::optional<QString> text = read.bytes ? Utf8File::decode(*read.bytes) : std::nullopt;
    if (!text)
        return ToolResult::failure(QStringLiteral("Error: cannot read ") + target);

    // Counting the line breaks first keeps a large file from being split into a list.
    const qint64 lineCount = text->count(u'\n') + 1;
    const qint64 limit = std::max<qint64>(maxLines, 0);
    if (lineCount <= limit)
        return ToolResult::success(capOutput(*text));

    qsizetype cut = 0; // the position of the limit-th line break
    for (qint64 kept = 0; kept < limit; ++kept)
        cut = text->indexOf(u'\n', kept == 0 ? 0 : cut + 1);
    const QString head = limit == 0 ? QString() : text->left(cut);
    return ToolResult::success(capOutput(head + QStringLiteral("\n…[") + QString::number(lineCount - limit)
                     + QStringLiteral(" more lines]…")));
}

} // namespace ToolExecutor
