#pragma once

#include "services/jobs/ParsedUserJob.h"

#include <memory>

// What request understanding makes of a request, as ParsedUserJob::parse asks it. Jobs
// sit below understanding, which implements it; the application registers it in the
// ServiceRegistry. Without one every request reads as a generic action.
class JobIntentReader {
public:
    virtual ~JobIntentReader() = default;
    virtual ParsedUserJob::IntentKind intentOf(const QString& text, const std::optional<QString>& projectRoot) const = 0;

    // The registered reader, or null.
    static std::shared_ptr<JobIntentReader> registered();
};
