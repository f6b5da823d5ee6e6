#pragma once

#include "services/understanding/RequestReading.h"

#include <QString>
#include <QStringList>

// The end-to-end harness reads which route the foreground run took from a file of its
// own; outside that mode nothing is written. The route test prints what a request reads
// as, with the same names.
namespace RouteDiagnostics {

// Appends a line to the route log of end-to-end runs; nothing unless the
// environment names an end-to-end prompt.
void e2eDiag(const QString& line);
// The line naming the row of the route table that took the request: "route taken=<name>".
void routeTaken(const char* rowName);

// The intent's case as the diagnostics name it: "directScaffold(label: \"...\")",
// "imageCreate", "codeEdit", "creativeWriting", "question" or "genericAction".
QString kindName(const MasterTaskIntent::Kind& kind);

// One line per field of the reading, "  name = value", names padded alike: the intent
// for the folder and for none, the coarse kind, the job's action and every flag.
QStringList readingLines(const RequestReading& reading);

} // namespace RouteDiagnostics
