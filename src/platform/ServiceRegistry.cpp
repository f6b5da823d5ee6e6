/*
 * Keeps one untyped pointer per interface type in a process-wide map, guarded by a single mutex;
 * the typed templates cast on the way in and out.
 */
#include "platform/ServiceRegistry.h"

#include <mutex>
#include <unordered_map>

namespace ServiceRegistry::detail {

namespace {

struct Services {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> byInterface;
};

Services& services()
{
    static Services registered;
    return registered;
}

} // namespace

std::shared_ptr<void> get(std::type_index type)
{
    Services& all = services();
    std::lock_guard lock(all.mutex);
    const auto found = all.byInterface.find(type);
    return found == all.byInterface.end() ? nullptr : found->second;
}

std::shared_ptr<void> exchange(std::type_index type, std::shared_ptr<void> service)
{
    Services& all = services();
    std::lock_guard lock(all.mutex);
    std::shared_ptr<void>& slot = all.byInterface[type];
    // The replaced service leaves through the return value, so if this was its last reference, its
    // destructor runs after the lock is released.
    std::shared_ptr<void> previous = std::move(slot);
    slot = std::move(service);
    return previous;
}

} // namespace ServiceRegistry::detail
