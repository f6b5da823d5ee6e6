#pragma once

#include <QString>
#include <QVariantMap>

class CancelToken;

// The maker's site-operations playbook: checks run against the production web server.
// Blocking (HTTP on the calling thread); for worker threads. Never throws: every outcome
// is a report text.
namespace DevevuvAdovOra {

// "verify_no_redirect": asks `host` for the headers of "/" and "/admin" and reports one
// line per path: "❌ FAIL" when it redirects to the public domain, "✅ PASS" when "/"
// answers 200, else a "⚠️" warning. Nothing is checked while the public domain is unset
// or the host is no plain host name. Other actions are not part of this build.
QString run(const QString& action, const QString& host, const QVariantMap& extra = {},
            const CancelToken* cancel = nullptr);

} // namespace DevevuvAdovOra
