#include "services/remote/ServerOpsTools.h"

#include "platform/PathText.h"
#include "platform/Shell.h"
#include "services/files/FileOperations.h"
#include "services/remote/GeneratedScripts.h"
#include "services/tools/RunnerOutput.h"
#include "services/remote/SSHRunner.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/OwnStateFolders.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ShellRunner.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ServerOpsTools {

namespace {

ToolResult runHere(const QString& command, const CancelToken* cancel)
{
    return ToolExecutor::runTerminalResult(command, std::nullopt, cancel);
}

// One line of the crontab: a line break would add entries of its own.
bool isOneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

ToolResult installCron(const QString& schedule, const QString& command, const QString& label, const CancelToken* cancel)
{
    const QString tag = QString(label).replace(QLatin1Char(' '), QLatin1Char('_'));
    static const QRegularExpression tagPattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    if (!tagPattern.match(tag).hasMatch())
        return ToolResult::failure(QStringLiteral("Error: cron label may hold only letters, digits, spaces, '_' and '-'"));
    if (!isOneLine(schedule) || !isOneLine(command))
        return ToolResult::failure(QStringLiteral("Error: cron schedule and command must each be one line"));
    const QString marker = QStringLiteral("vodozev:") + tag;
    const QString existing = runHere(QStringLiteral("crontab -l 2>/dev/null | grep -F ") + Shell::quote(marker)
                                         + QStringLiteral(" || true"),
                                     cancel)
                                 .text;
    if (existing.contains(marker))
        return ToolResult::success(QStringLiteral("Cron job ") + marker + QStringLiteral(" already exists. Edit with: crontab -e"));
    const QString line = schedule + QLatin1Char(' ') + command + QStringLiteral(" # ") + marker;
    const QString installed = runHere(QStringLiteral("(crontab -l 2>/dev/null; printf '%s\\n' ") + Shell::quote(line)
                                          + QStringLiteral(") | crontab -\ncrontab -l | grep -F ")
                                          + Shell::quote(marker),
                                      cancel)
                                  .text;
    if (!RunnerOutput::succeeded(installed))
        return ToolResult::failure(QStringLiteral("⏰ Cron job\n") + installed);
    return ToolResult::success(QStringLiteral("⏰ Cron job\nInstalled cron:\n") + installed);
}

ToolResult scaffoldWebSpider(const QString& name, const QString& startURL, int maxPages)
{
    if (!GeneratedScripts::isHttpUrl(startURL))
        return ToolResult::failure(QStringLiteral("Error: start URL must be http:// or https://"));
    const QString folder = PathText::join(PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("spiders")),
                                          GeneratedScripts::folderName(name, QStringLiteral("SiteSpider")));
    if (const std::optional<QString> error =
            GeneratedScripts::write(folder, QStringLiteral("spider.py"), GeneratedScripts::webSpider(startURL, maxPages), true))
        return ToolResult::failure(*error);
    return ToolResult::success(QStringLiteral("🕷 Spider → ") + folder + QStringLiteral("\nRun: python3 spider.py\nStart: ") + startURL
        + QStringLiteral(" max ") + QString::number(maxPages) + QStringLiteral(" pages"));
}

ToolResult checkApache(const QString& host, const QString& user, const QString& identityFile, const CancelToken* cancel)
{
    if (host.isEmpty())
        return runHere(QStringLiteral("apachectl -t 2>&1; echo '---'; httpd -V 2>/dev/null | head -5 || echo 'apache not local'"),
                       cancel);
    return ToolExecutor::sshRunResolved(
        host, user, QStringLiteral("sudo apache2ctl -t 2>&1; sudo systemctl status apache2 --no-pager 2>&1 | head -15"),
        identityFile, QString(), cancel);
}

ToolResult firewallStatus(const QString& host, const QString& user, const QString& identityFile, const CancelToken* cancel)
{
    if (!host.isEmpty())
        return ToolResult::success(
            QStringLiteral("🔥 Firewall\n")
            + ToolExecutor::sshRunResolved(
                  host, user,
                  QStringLiteral("sudo ufw status 2>/dev/null || sudo iptables -L -n 2>/dev/null | head -20 || echo no ufw"),
                  identityFile, QString(), cancel)
                  .text);
    // This machine: ufw when it is in use, else the nftables rule set; sudo never asks.
    return ToolResult::success(
        QStringLiteral("🔥 Firewall\n")
        + runHere(QStringLiteral("echo '── ufw ──'\nsudo -n ufw status 2>&1 || true\necho '── nftables ──'\n"
                                 "sudo -n nft list ruleset 2>&1 | head -40 || true"),
                  cancel)
              .text);
}

ToolResult deployWebFix(const QString& path, const QString& remoteHost, const QString& remotePath, const QString& user,
                        const QString& identityFile, const CancelToken* cancel)
{
    const QString local = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (!FileOperations::itemExists(local))
        return ToolResult::failure(QStringLiteral("Error: ") + local + QStringLiteral(" not found"));
    // DUZIVE's own state (settings, secrets, logs) never leaves the machine.
    const QString real = QFileInfo(local).canonicalFilePath();
    if (OwnStateFolders::holds(local) || (!real.isEmpty() && OwnStateFolders::holds(real)))
        return ToolResult::failure(QStringLiteral("Error: ") + local
                                   + QStringLiteral(" belongs to DUZIVE's own data and is never uploaded"));
    QString output = ToolExecutor::scpUpload(local, remoteHost, user, remotePath, identityFile, cancel);
    // The reload follows only a copy that arrived: Apache first, then nginx.
    const bool copied = RunnerOutput::succeeded(output);
    if (copied)
        output += QLatin1Char('\n')
            + ToolExecutor::sshRunResolved(
                  remoteHost, user,
                  QStringLiteral("sudo systemctl reload apache2 2>/dev/null || sudo nginx -s reload 2>/dev/null || true"),
                  identityFile, QString(), cancel)
                  .text;
    const QString report = QStringLiteral("🚀 Deploy fix\n") + output;
    return copied ? ToolResult::success(report) : ToolResult::failure(report);
}

} // namespace ServerOpsTools
