#pragma once

#include "services/docs/ProjectDocStore.h"

// While alive, opening or saving in a project writes no documentation: for tests of the
// workspace whose folders must stay as the test made them.
struct QuietProjectDocs {
    QuietProjectDocs()
    {
        ProjectDocStore::shared().setGenerator(
            [](const QString&, const std::optional<QString>&) { return ProjectDocResult{}; });
    }
    ~QuietProjectDocs() { ProjectDocStore::shared().setGenerator({}); }
    QuietProjectDocs(const QuietProjectDocs&) = delete;
    QuietProjectDocs& operator=(const QuietProjectDocs&) = delete;
};
