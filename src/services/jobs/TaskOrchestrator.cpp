#include "services/jobs/TaskOrchestrator.h"

#include <QRegularExpression>

namespace TaskOrchestrator {

std::optional<qint64> extractBatchCount(const QString& text)
{
    // Unicode digits would match \d in PCRE's UCP mode; the count is read as ASCII.
    static const QRegularExpression pattern(QStringLiteral("([0-9]+)\\s*(pdf|file|files|page|pages|item|items)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 count = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(count) : std::nullopt;
}

} // namespace TaskOrchestrator

AgentWorkItemKind TaskOrchestrator::toolKind(ToolKind tool, const QString& entryName)
{
    switch (tool) {
    case ToolKind::read:
        return AgentWorkItemKind::read;
    case ToolKind::contentSearch:
    case ToolKind::nameSearch:
        return AgentWorkItemKind::search;
    case ToolKind::fileEdit:
        return AgentWorkItemKind::edit;
    case ToolKind::fileWrite:
    case ToolKind::createFolder:
        return AgentWorkItemKind::write;
    case ToolKind::test:
        return AgentWorkItemKind::test;
    case ToolKind::build:
    case ToolKind::gameBuild:
        return AgentWorkItemKind::build;
    case ToolKind::deploy:
    case ToolKind::remoteShell:
        return AgentWorkItemKind::deploy;
    case ToolKind::shell:
        return AgentWorkItemKind::terminal;
    default:
        break;
    }
    return entryName.contains(QLatin1String("worker")) ? AgentWorkItemKind::worker : AgentWorkItemKind::terminal;
}
