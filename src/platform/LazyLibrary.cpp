/*
 * Each open() asks QLibrary to load; a failure replaces the stored error with QLibrary's own
 * reason.
 */
#include "platform/LazyLibrary.h"

LazyLibrary::LazyLibrary(const QString& name, int majorVersion)
    : m_library(name, majorVersion)
{
}

bool LazyLibrary::open()
{
    if (m_library.load())
        return true;
    m_error = QStringLiteral("could not load %1: %2").arg(m_library.fileName(), m_library.errorString());
    return false;
}
