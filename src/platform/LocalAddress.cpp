#include "platform/LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace LocalAddress {

std::optional<QString> primaryIPv4()
{
    // The C library's list, not Qt Network's: that library and the Kerberos and proxy
    // libraries under it would load at every start for this one question. The kernel
    // lists the addresses in the order of their interfaces.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<QString> found;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        const unsigned int flags = entry->ifa_flags;
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(flags & IFF_UP) || !(flags & IFF_RUNNING)
            || (flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            found = QString::fromLatin1(text);
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace LocalAddress
