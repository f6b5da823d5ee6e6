#pragma once

#include "platform/ServiceRegistry.h"

#include <memory>
#include <utility>

// Registers a service (usually a test double) for the life of a test and puts back what
// was registered before.
template <typename Interface>
class ScopedService {
public:
    explicit ScopedService(std::shared_ptr<Interface> service)
        : m_previous(ServiceRegistry::set<Interface>(std::move(service)))
    {
    }
    ~ScopedService() { ServiceRegistry::set<Interface>(std::move(m_previous)); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    std::shared_ptr<Interface> m_previous;
};
