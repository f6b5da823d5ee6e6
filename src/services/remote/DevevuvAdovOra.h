#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <QVariantMap>

class CancelToken;

// The site-operations playbook: a fixed, guarded set of actions for putting a web site of
// its own on a server while only learning from an existing source server, never copying
// from it and never redirecting to the maker's site. The mission verifier runs
// "verify_no_redirect" as an acceptance test. The servers, the site's port and the domain
// are settings (SiteOperationsSettings), empty until the user sets them.
namespace DevevuvAdovOra {

// One action by name (case and "-" ignored): "profile", "audit_source", "open_gcp_firewall",
// "verify_local", "verify_no_redirect" or "playbook"; blocked and unknown actions are
// refused with the allowed list. `extra` is carried for the caller and not read.
ToolResult run(const QString& action, const QString& host, const QVariantMap& extra = {},
            const CancelToken* cancel = nullptr);

// Adds the HTTP and HTTPS network tags to the host's cloud instance (from its profile).
ToolResult openGCPFirewall(const QString& host, const CancelToken* cancel = nullptr);

// The response headers of "/" and "/admin" on the host (a plain host on the site's port,
// or "host:port"), judged: no redirect to the maker's site, the root answering 200,
// "/admin" reachable.
ToolResult verifyNoRedirect(const QString& host, const CancelToken* cancel = nullptr);

// The same check with its verdict typed: `passed` when the root answered 200 and nothing
// sent the browser on to the maker's site. The report is the tool's, word for word; the
// site's own headers in it are outside text, so the verdict never comes from reading it.
struct NoRedirectCheck {
    ToolResult report;
    bool passed = false;
};
NoRedirectCheck checkNoRedirect(const QString& host, const CancelToken* cancel = nullptr);

} // namespace DevevuvAdovOra
