/*
 * Counts tool calls in two independent ways. record knows only the kind of a call, not its
 * outcome, while recordSuccess looks at the result and counts edits, writes and builds that
 * worked. Neither touches the other's counters, and summaryLine reads only those of record, so its
 * line speaks of calls made, not of calls that succeeded.
 */
#include "services/engine/common/AgentSessionStats.h"

#include "services/engine/common/SourceFileKinds.h"
#include "services/engine/common/ToolResultReading.h"

#include <QStringList>

void AgentSessionStats::record(ToolKind kind)
{
    switch (kind) {
    case ToolKind::read:
        ++filesRead;
        break;
    case ToolKind::fileEdit:
        ++filesEdited;
        break;
    case ToolKind::fileWrite:
        ++filesWritten;
        break;
    case ToolKind::contentSearch:
    case ToolKind::nameSearch:
        ++searches;
        break;
    case ToolKind::shell:
    case ToolKind::remoteShell:
        ++terminalRuns;
        break;
    case ToolKind::browser:
        ++browserActions;
        break;
    // Builds land here too, so anyCall sees them but summaryLine leaves them out.
    default:
        ++otherTools;
        break;
    }
}

namespace {

// Whether a successful write or edit changed a source a build compiles; one that names
// no path may have.
bool changedCompiledSource(const ToolResult& result)
{
    bool named = false;
    for (const ToolEffect& effect : result.effects) {
        QString path;
        if (const auto* written = std::get_if<ToolEffects::FileWritten>(&effect))
            path = written->path;
        else if (const auto* changed = std::get_if<ToolEffects::FileChanged>(&effect))
            path = changed->path;
        else
            continue;
        named = true;
        if (SourceFileKinds::isCompiledSource(path))
            return true;
    }
    // Reached when no named path was a compiled source. If paths were named the answer is false;
    // if none was, the change is unknown and counts as a compiled one.
    return !named;
}

} // namespace

void AgentSessionStats::recordSuccess(const ToolSpec& tool, const ToolResult& result)
{
    const ToolKind kind = tool.kind;
    // Comes before the error check so that a build which reports ok without having run here
    // returns early and never raises buildsSucceeded.
    if (kind == ToolKind::build && result.ok) {
        if (const std::optional<QString> reason = ToolResultReading::notBuiltHere(result)) {
            // The old count is compared: the first such build finds 0 and stores its reason, later
            // ones only raise the count.
            if (buildsNotRunHere++ == 0)
                notBuiltHereReason = *reason;
            return;
        }
    }
    if (ToolResultReading::errorMarked(result, tool))
        return;
    if (kind == ToolKind::fileEdit || kind == ToolKind::fileWrite) {
        ++mutationsSucceeded;
        if (changedCompiledSource(result))
            ++compiledSourcesChanged;
    } else if (kind == ToolKind::build)
        ++buildsSucceeded;
}

QString AgentSessionStats::summaryLine() const
{
    QStringList parts;
    // Adds up calls, not distinct files: reading one file twice and editing it once gives "3
    // files".
    const qint64 files = filesRead + filesEdited + filesWritten;
    if (files >= 1)
        parts << QString::number(files) + (files == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    if (searches >= 1)
        parts << QString::number(searches)
                + (searches == 1 ? QStringLiteral(" search") : QStringLiteral(" searches"));
    if (terminalRuns >= 1)
        parts << QString::number(terminalRuns) + QStringLiteral(" terminal");
    if (browserActions >= 1)
        parts << QString::number(browserActions) + QStringLiteral(" browser");
    // Also reached when only other tools ran, so this text does not mean that anyCall is false.
    if (parts.isEmpty())
        return QStringLiteral("Explored 0 files, 0 searches");
    return QStringLiteral("Explored ") + parts.join(QStringLiteral(", "));
}
