#pragma once

#include <QString>

// What the on-complete actions of a build came to: every listed action done (or none to
// do), and the report lines for the chat, joined by line feeds (may be empty).
struct OnCompleteOutcome {
    bool succeeded = true;
    QString summary;

    bool operator==(const OnCompleteOutcome&) const = default;
};
