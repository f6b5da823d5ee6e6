#pragma once

#include <QString>

// The names of the browser tools. They are declared with the browser view, which drives
// the pages, and named here for the services that plan calls of them.
namespace BrowserTools {
inline constexpr QLatin1StringView browserAudit{"browser_audit"};
inline constexpr QLatin1StringView browserClick{"browser_click"};
inline constexpr QLatin1StringView browserFill{"browser_fill"};
inline constexpr QLatin1StringView browserFixSuggest{"browser_fix_suggest"};
inline constexpr QLatin1StringView browserInspect{"browser_inspect"};
inline constexpr QLatin1StringView browserMeasure{"browser_measure"};
inline constexpr QLatin1StringView browserNavigate{"browser_navigate"};
inline constexpr QLatin1StringView browserPress{"browser_press"};
inline constexpr QLatin1StringView browserQuery{"browser_query"};
inline constexpr QLatin1StringView browserSnapshot{"browser_snapshot"};
inline constexpr QLatin1StringView browserWait{"browser_wait"};
} // namespace BrowserTools
