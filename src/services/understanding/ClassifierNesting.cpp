/*
 * Counts nested classifier calls per thread through Scope objects.
 */
#include "services/understanding/ClassifierNesting.h"

#include <algorithm>

namespace ClassifierNesting {

namespace {
thread_local int t_depth = 0;
}

int depth() { return t_depth; }
void setDepth(int depth) { t_depth = depth; }

// Depths 0 to 2 are raised; at depth 3, 3 + 1 reaches the limit and the scope is refused.
Scope::Scope()
    : m_allowed(t_depth + 1 < kRefusedDepth)
{
    if (m_allowed)
        ++t_depth;
}

Scope::~Scope()
{
    // A refused scope raised nothing, so it must lower nothing.
    if (m_allowed)
        t_depth = std::max(0, t_depth - 1);
}

} // namespace ClassifierNesting
