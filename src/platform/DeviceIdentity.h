#pragma once

#include <QString>

namespace DeviceIdentity {

// This machine's identifier for the vendor cloud: the same on every call and run, and
// never the raw /etc/machine-id (whose manual forbids handing it out as it is). It is
// an application-specific keyed hash of that file's content, else of the host name, in
// upper-case UUID text form.
QString machineId();

// The identifier derived from `source` (what machineIdFrom() read).
QString machineIdFor(const QString& source);

// The raw source: `machineIdFile` (trimmed) when it holds something, else `hostName`
// (exposed for tests).
QString machineIdFrom(const QString& machineIdFile, const QString& hostName);

} // namespace DeviceIdentity
