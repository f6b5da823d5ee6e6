#pragma once

class QString;

// The end-to-end harness reads which route the foreground run took from a file of its
// own; outside that mode nothing is written.
namespace RouteDiagnostics {

// Appends a line to the route log of end-to-end runs; nothing unless the
// environment names an end-to-end prompt.
void e2eDiag(const QString& line);

} // namespace RouteDiagnostics
