/*
 * Guards the install bootstrap with one atomic flag, so that of several callers at most one runs
 * it between resets; later callers only get the usability test.
 */
#include "services/foundation/DocumentsLaunchGate.h"

#include "services/foundation/DuziveInstallLayout.h"

#include <atomic>

namespace DocumentsLaunchGate {

namespace {
std::atomic<bool> g_didPrime{false};
}

bool primeIfNeeded()
{
    if (g_didPrime.exchange(true))
        return DuziveInstallLayout::isUsable();
    if (!DuziveInstallLayout::isUsable())
        return false;
    DuziveInstallLayout::bootstrap();
    return true;
}

void resetForTesting()
{
    g_didPrime = false;
}

} // namespace DocumentsLaunchGate
