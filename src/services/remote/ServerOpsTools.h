#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

class CancelToken;

// The agent's tools for small server chores: a tagged crontab entry on this machine, a
// site-spider scaffold, an Apache configuration check, the firewall state here or on a
// server, and the upload of one file to a web server followed by a reload. Remote work
// goes through ssh and scp with checked hosts, users and host keys; local commands
// through the shell runner. Blocking, with the call's token.
namespace ServerOpsTools {

// Adds "<schedule> <command> # vodozev:<label>" once per label.
ToolResult installCron(const QString& schedule, const QString& command, const QString& label,
                    const CancelToken* cancel = nullptr);
// "<projects>/spiders/<name>/spider.py" crawling the start URL's site.
ToolResult scaffoldWebSpider(const QString& name, const QString& startURL, int maxPages);
// Empty host: this machine.
ToolResult checkApache(const QString& host, const QString& user, const QString& identityFile,
                    const CancelToken* cancel = nullptr);
ToolResult firewallStatus(const QString& host, const QString& user, const QString& identityFile,
                       const CancelToken* cancel = nullptr);
ToolResult deployWebFix(const QString& path, const QString& remoteHost, const QString& remotePath, const QString& user,
                     const QString& identityFile, const CancelToken* cancel = nullptr);

} // namespace ServerOpsTools
