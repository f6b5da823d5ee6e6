#pragma once

#include <QString>
#include <functional>

// What the scaffolder asks request understanding before it gives a new Apple project a
// built-in template: the application registers it in the ServiceRegistry. Without one no
// request prefers a template by its words and no remote model writes the app, so only a
// folder named after a template gets one.
struct ScaffoldTemplatePolicy {
    // The lower-cased request is served by a built-in template before any model writes code.
    std::function<bool(const QString& lower)> prefersTemplateFirst;
    // A remote model is set to write new apps itself.
    std::function<bool()> remoteModelActive;
};
