#pragma once

#include <QString>

// The names of the project tools that other code calls by name.
namespace ProjectTools {
inline constexpr QLatin1StringView backupProject{"backup_project"};
inline constexpr QLatin1StringView buildProject{"build_project"};
inline constexpr QLatin1StringView fixWebBrowser{"fix_web_browser"};
inline constexpr QLatin1StringView generateProjectDocs{"generate_project_docs"};
inline constexpr QLatin1StringView generateProjectPdf{"generate_project_pdf"};
inline constexpr QLatin1StringView openXcode{"open_xcode"};
inline constexpr QLatin1StringView restoreProjectBackup{"restore_project_backup"};
inline constexpr QLatin1StringView runProjectTests{"run_project_tests"};
inline constexpr QLatin1StringView scaffoldProject{"scaffold_project"};
// The other name run_project_tests answers to.
inline constexpr QLatin1StringView testProjectAlias{"test_project"};
inline constexpr QLatin1StringView xcodeFixSigning{"xcode_fix_signing"};
inline constexpr QLatin1StringView xcodeParseBuildLog{"xcode_parse_build_log"};
inline constexpr QLatin1StringView xcodeRun{"xcode_run"};
} // namespace ProjectTools
