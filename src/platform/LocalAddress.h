#pragma once

#include <QString>
#include <optional>

// This machine's own network address.
namespace LocalAddress {

// The IPv4 address of the first interface that is up, running and not a loopback, or
// none without a network.
std::optional<QString> primaryIPv4();

} // namespace LocalAddress
