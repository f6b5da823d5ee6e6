#include "services/jobs/TaskOrchestrator.h"

#include <QHash>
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

AgentWorkItemKind TaskOrchestrator::toolKind(const QString& toolName)
{
    static const QHash<QString, AgentWorkItemKind> kinds = {
        {QStringLiteral("read_file"), AgentWorkItemKind::read},
        {QStringLiteral("search_files"), AgentWorkItemKind::search},
        {QStringLiteral("glob_files"), AgentWorkItemKind::search},
        {QStringLiteral("edit_file"), AgentWorkItemKind::edit},
        {QStringLiteral("write_file"), AgentWorkItemKind::write},
        {QStringLiteral("create_directory"), AgentWorkItemKind::write},
        {QStringLiteral("run_project_tests"), AgentWorkItemKind::test},
        {QStringLiteral("test_project"), AgentWorkItemKind::test},
        {QStringLiteral("build_project"), AgentWorkItemKind::build},
        {QStringLiteral("build_game"), AgentWorkItemKind::build},
        {QStringLiteral("launch_mac_app"), AgentWorkItemKind::deploy},
        {QStringLiteral("deploy_web_fix"), AgentWorkItemKind::deploy},
        {QStringLiteral("ssh_run"), AgentWorkItemKind::deploy},
        {QStringLiteral("run_terminal"), AgentWorkItemKind::terminal},
    };
    const auto found = kinds.constFind(toolName);
    if (found != kinds.cend())
        return *found;
    return toolName.contains(QLatin1String("worker")) ? AgentWorkItemKind::worker : AgentWorkItemKind::terminal;
}
