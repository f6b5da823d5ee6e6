#pragma once

#include "platform/Setting.h"

#include <QString>

// Where the maker's own web site runs: the production server's address, the public
// domain a misconfigured server redirects to, and the port its site answers on. The
// site checks refuse to run while the address or the domain is unset.
namespace SiteOperationsSettings {

inline const Setting<QString> productionServer{"duzive.site.productionServer", QString()};
inline const Setting<QString> publicDomain{"duzive.site.publicDomain", QString()};
inline const Setting<qint64> sitePort{"duzive.site.port", 80};
// The existing server the site-operations playbook only learns from.
inline const Setting<QString> sourceServer{"duzive.site.sourceServer", QString()};

// "http://HOST" or "http://HOST:PORT" for a port other than 80.
QString siteAddress(const QString& host);
// A bare host name or IPv4 address: letters, digits, dots and hyphens only, so that it
// can stand in an address without changing what the address says.
bool isPlainHost(const QString& host);

} // namespace SiteOperationsSettings
