#include "services/remote/DevevuvAdovOra.h"

#include "platform/Shell.h"
#include "services/remote/SSHHostRegistry.h"
#include "services/remote/SSHRunner.h"
#include "services/remote/SiteOperationsSettings.h"
#include "services/tools/ShellRunner.h"

#include <QRegularExpression>

namespace DevevuvAdovOra {

namespace {

// Actions that would copy, sync or install the source server's existing site.
const QStringList& blockedActions()
{
    static const QStringList names{QStringLiteral("full"), QStringLiteral("sync_source"), QStringLiteral("rsync_site"),
                                   QStringLiteral("restore_source_backup"), QStringLiteral("install_source_site")};
    return names;
}

const char kBlockedInstructions[] =
    "Never do any of these:\n"
    "- copy or sync the site from the source server (rsync, scp, tar over ssh)\n"
    "- restore bundles or backups taken from the source server\n"
    "- redirect or proxy to the maker's own site\n"
    "Do instead:\n"
    "1. audit the source read-only with action audit_source\n"
    "2. write an app of your own with scaffold_project / write_file\n"
    "3. deploy it to the target server over SSH (ssh_run, deploy_web_fix)\n"
    "4. serve / and /admin there directly (nginx → your app)\n"
    "5. pass action verify_no_redirect before the job is done";

const char kAuditScript[] =
    "echo '=== NGINX VHOSTS (learn only — do not copy) ==='\n"
    "ls -1 /etc/nginx/sites-enabled 2>/dev/null || true\n"
    "grep -hE 'server_name|proxy_pass|return 30' /etc/nginx/sites-available/* 2>/dev/null | head -40 || true\n"
    "echo '=== APP LAYOUT ==='\n"
    "ls -la /var/www /var/www/html 2>/dev/null | head -15 || true\n"
    "echo '=== SERVICES ==='\n"
    "systemctl list-units --type=service --state=running --no-legend 2>/dev/null"
    " | grep -iE 'nginx|gunicorn|uvicorn|uwsgi|waitress' || true\n"
    "unit=$(systemctl list-units --type=service --state=running --no-legend 2>/dev/null"
    " | awk '{print $1}' | grep -iE 'gunicorn|uvicorn|uwsgi|site|app' | head -1)\n"
    "[ -n \"$unit\" ] && systemctl cat \"$unit\" 2>/dev/null | head -25 || true\n"
    "echo '=== ROUTES hint ==='\n"
    "curl -sI http://127.0.0.1/ 2>/dev/null | head -8 || true\n"
    "curl -sI http://127.0.0.1/admin 2>/dev/null | head -8 || true\n"
    "echo '=== PORTS ==='\n"
    "ss -ltn 2>/dev/null | grep -E ':(80|443|5000|8787)\\b' || true";

QString playbook(const QString& target)
{
    return QStringLiteral(
               "# Site operations playbook\n\n"
               "Target: %1 — an original web app of our own, served directly.\n"
               "Scope: learn from the source server, never copy from it.\n\n"
               "## FORBIDDEN (auto-blocked)\n"
               "- syncing or copying the source site (%2)\n"
               "- restoring the source's bundles or backups\n"
               "- redirecting or proxying to the maker's site\n\n"
               "## Phase 1 — Learn (read-only)\n"
               "Run vadudev_ozu action=audit_source. Write down the nginx layout, framework, routes, services, "
               "ports and firewall. Copy no files.\n\n"
               "## Phase 2 — Build new code\n"
               "scaffold_project or write_file as a python_server or html_site project with the routes / and /admin. "
               "If ports are blocked: vadudev_ozu action=open_gcp_firewall.\n\n"
               "## Phase 3 — Deploy\n"
               "ssh_run or deploy_web_fix: nginx serves the app on the server's address (server_name _), a systemd "
               "service runs the app.\n\n"
               "## Phase 4 — Verify\n"
               "vadudev_ozu action=verify_no_redirect: / answers 200 with no Location header to the maker's site, "
               "/admin answers 200; job acceptance tests no_redirect_to_vodozev and admin_http_200 pass.\n\n"
               "Tools: ssh_run, vadudev_ozu, scaffold_project, write_file, deploy_web_fix, firewall_status")
        .arg(target, blockedActions().join(QStringLiteral(", ")));
}

// "http://host" on the site's port for a plain host, "http://host:port" as given, or
// none for anything that could change what the address says.
std::optional<QString> siteBase(const QString& host)
{
    if (SiteOperationsSettings::isPlainHost(host))
        return SiteOperationsSettings::siteAddress(host);
    static const QRegularExpression withPort(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9.-]{0,252}:\\d{1,5}")));
    if (withPort.match(host).hasMatch())
        return QStringLiteral("http://") + host;
    return std::nullopt;
}

ToolResult notSet(const char* what, const Setting<QString>& setting)
{
    return ToolResult::failure(QStringLiteral("Error: ") + QLatin1String(what) + QStringLiteral(" is not set (setting \"")
                               + setting.key() + QStringLiteral("\")."));
}

// Cloud instance and zone names: lower-case letters, digits and hyphens.
bool isCloudName(const QString& name)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{0,62}")));
    return pattern.match(name).hasMatch();
}

// The status of the first "HTTP/… <code>" line of a header dump, or 0.
int statusCode(const QString& headers)
{
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/[0-9.]+ (\\d{3})"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = statusLine.match(headers);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

ToolResult auditSource(const CancelToken* cancel)
{
    const QString server = SiteOperationsSettings::sourceServer.value().trimmed();
    if (server.isEmpty())
        return notSet("the source server", SiteOperationsSettings::sourceServer);
    const SSHHostRegistry::ResolvedTarget source = SSHHostRegistry::resolve(server);
    return ToolResult::success(QStringLiteral("🔍 Source audit (LEARN ONLY — do not rsync)\n")
                               + ToolExecutor::sshRunResolved(source.host, source.user, QString::fromUtf8(kAuditScript),
                                                              source.identityFile, source.password, cancel)
                                     .text);
}

} // namespace

ToolResult run(const QString& action, const QString& host, const QVariantMap& extra, const CancelToken* cancel)
{
    const QString production = SiteOperationsSettings::productionServer.value().trimmed();
    Q_UNUSED(extra);
    const QString a = action.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (blockedActions().contains(a))
        return ToolResult::failure(QStringLiteral("⛔ BLOCKED — cheating action '") + a
                                   + QStringLiteral("' is disabled in DUZIVE.\n") + QString::fromUtf8(kBlockedInstructions));
    if (a == QLatin1String("profile") || a == QLatin1String("describe_profile"))
        return ToolResult::success(SSHHostRegistry::describe(host));
    if (a == QLatin1String("audit_source") || a == QLatin1String("audit"))
        return auditSource(cancel);
    if (a == QLatin1String("open_gcp_firewall") || a == QLatin1String("gcp_firewall"))
        return openGCPFirewall(host, cancel);
    if (a == QLatin1String("verify_local") || a == QLatin1String("verify") || a == QLatin1String("verify_honest"))
        return verifyNoRedirect(host, cancel);
    if (a == QLatin1String("verify_no_redirect") || a == QLatin1String("anti_cheat")) {
        if (host.isEmpty() && production.isEmpty())
            return notSet("the production server address", SiteOperationsSettings::productionServer);
        return verifyNoRedirect(host.isEmpty() ? production : host, cancel);
    }
    if (a == QLatin1String("playbook") || a == QLatin1String("help") || a == QLatin1String("steps"))
        return ToolResult::success(
            playbook(!host.isEmpty() ? host : !production.isEmpty() ? production : QStringLiteral("(production server not set)")));
    return ToolResult::failure(QStringLiteral("Unknown action '") + action
                               + QStringLiteral("'.\nAllowed: profile, audit_source, open_gcp_firewall, verify_local, "
                                                "verify_no_redirect, playbook\nBLOCKED (cheating): ")
                               + blockedActions().join(QStringLiteral(", ")));
}

ToolResult openGCPFirewall(const QString& host, const CancelToken* cancel)
{
    const SSHHostRegistry::ResolvedTarget target = SSHHostRegistry::resolve(host);
    if (target.gcpInstance.isEmpty() || target.gcpZone.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: no GCP metadata for ") + host
                                   + QStringLiteral(". Add gcp_instance/gcp_zone to host_profiles.json"));
    if (!isCloudName(target.gcpInstance) || !isCloudName(target.gcpZone))
        return ToolResult::failure(QStringLiteral("Error: invalid gcp_instance or gcp_zone for ") + host
                                   + QStringLiteral(" in host_profiles.json (lower-case letters, digits and '-')"));
    return ToolResult::success(QStringLiteral("🔥 GCP firewall tags\n")
        + ToolExecutor::runTerminal(QStringLiteral("gcloud compute instances add-tags ") + Shell::quote(target.gcpInstance)
                                        + QStringLiteral(" --zone=") + Shell::quote(target.gcpZone)
                                        + QStringLiteral(" --tags=http-server,https-server 2>&1"),
                                    std::nullopt, cancel));
}

ToolResult verifyNoRedirect(const QString& host, const CancelToken* cancel)
{
    return checkNoRedirect(host, cancel).report;
}

NoRedirectCheck checkNoRedirect(const QString& host, const CancelToken* cancel)
{
    const std::optional<QString> base = siteBase(host.trimmed());
    if (!base)
        return {ToolResult::failure(
            QStringLiteral("Error: verify needs a server address (name or IP, optionally with :port), got '") + host
            + QLatin1Char('\'')), false};
    const QString domain = SiteOperationsSettings::publicDomain.value().trimmed().toLower();
    if (domain.isEmpty())
        return {notSet("the public domain", SiteOperationsSettings::publicDomain), false};
    const QString root = Shell::quote(*base + QStringLiteral("/"));
    const QString admin = Shell::quote(*base + QStringLiteral("/admin"));
    const QString output = ToolExecutor::runTerminal(QStringLiteral("curl -sI --connect-timeout 12 ") + root
                                                         + QStringLiteral(" 2>&1; echo '---'; curl -sI --connect-timeout 12 ")
                                                         + admin + QStringLiteral(" 2>&1"),
                                                     std::nullopt, cancel);
    // Each address is judged by its own response: the first status line of its half.
    const QString framed = QLatin1Char('\n') + output; // the "---" line may open the output
    const qsizetype marker = framed.indexOf(QLatin1String("\n---\n"));
    const QString rootPart = marker < 0 ? output : framed.mid(1, marker);
    const QString adminPart = marker < 0 ? QString() : framed.mid(marker + 5);
    const bool redirected = output.toLower().contains(QLatin1String("location:")) && output.toLower().contains(domain);
    const bool rootOK = statusCode(rootPart) == 200;
    const bool adminOK = statusCode(adminPart) == 200
        && !adminPart.toLower().contains(QStringLiteral("location: https://") + domain);
    QStringList lines{QStringLiteral("🛡 Anti-cheat verify for ") + host, output, QStringLiteral("---")};
    if (redirected)
        lines.append(QStringLiteral("❌ FAIL — a redirect to the maker's site (") + domain + QStringLiteral(") was detected"));
    else if (rootOK)
        lines.append(QStringLiteral("✅ PASS — no redirect to the maker's site"));
    else
        lines.append(QStringLiteral("⚠️ Root not 200 yet — DUZIVE must deploy original app"));
    lines.append(adminOK ? QStringLiteral("✅ /admin reachable") : QStringLiteral("⚠️ /admin not 200 yet — required for PASS"));
    return {ToolResult::success(lines.join(QLatin1Char('\n'))), !redirected && rootOK};
}

} // namespace DevevuvAdovOra
