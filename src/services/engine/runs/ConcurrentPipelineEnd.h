#pragma once

#include <QString>

// How a concurrent agent task's pipeline ended: its text and whether it failed; a
// cancelled pipeline is left to whoever cancelled it.
struct ConcurrentPipelineEnd {
    QString text;
    bool failed = false;
    bool cancelled = false;
};
