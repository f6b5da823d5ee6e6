#pragma once

#include <QString>

// The end-to-end test's record of which routes each model turn took: while the
// environment holds "DUZIVE_E2E_PROMPT" (any value, also empty), every line is appended
// to "/tmp/duzive_route2.log". Failures are ignored; a turn never fails for its log.
namespace RouteLog {

inline constexpr char kEnvironmentVariable[] = "DUZIVE_E2E_PROMPT";
inline constexpr char kDefaultPath[] = "/tmp/duzive_route2.log";

// "[<UTC date> +0000] <message>\n", secrets masked. The file is created with mode 0600
// and never written through a symbolic link, onto anything but a regular file, or when
// another user owns it.
void append(const QString& message);

// The file written to; tests point it elsewhere (an empty path restores the default).
QString path();
void setPath(const QString& path);

// The foreground run's route decisions go to a file of their own, in the same form and
// under the same rules.
inline constexpr char kDiagnosticsDefaultPath[] = "/tmp/duzive_route.log";
void appendDiagnostic(const QString& message);
QString diagnosticsPath();
void setDiagnosticsPath(const QString& path);

} // namespace RouteLog
