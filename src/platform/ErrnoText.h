#pragma once

#include <QString>

#include <cstring>

namespace ProcessRunner {

// A system error number in words, as a start failure reports it.
inline QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace ProcessRunner
