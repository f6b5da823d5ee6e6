#pragma once

#include <QString>
#include <functional>
#include <optional>

// Why the built-in browser cannot run in this process (as root its web engine refuses to
// start), known before its library is loaded. The application registers it in the
// ServiceRegistry; with nothing registered the browser counts as available.
struct BrowserRefusal {
    std::function<std::optional<QString>()> reason;
};
