#pragma once

#include <memory>
#include <typeindex>

// The services that an area reaches above itself, one per interface: the application
// registers each implementation at start-up (tests register doubles), and the area asks
// for it by its interface type. Reads come from any thread: each takes a copy of the
// pointer under the lock, so a call never races a replacement and runs without the lock.
// An interface with nothing registered answers null; its caller falls back to its own
// default.
namespace ServiceRegistry {

namespace detail {
std::shared_ptr<void> get(std::type_index type);
std::shared_ptr<void> exchange(std::type_index type, std::shared_ptr<void> service);
} // namespace detail

template <typename Interface>
std::shared_ptr<Interface> get()
{
    return std::static_pointer_cast<Interface>(detail::get(std::type_index(typeid(Interface))));
}

// Registers `service` for its interface and answers what was registered before.
template <typename Interface>
std::shared_ptr<Interface> set(std::shared_ptr<Interface> service)
{
    return std::static_pointer_cast<Interface>(
        detail::exchange(std::type_index(typeid(Interface)), std::static_pointer_cast<void>(std::move(service))));
}

} // namespace ServiceRegistry
