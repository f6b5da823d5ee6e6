#pragma once

#include "platform/JsonFile.h"

// The earlier name of JsonFile's private writer, kept for the callers that still use it.
namespace PrivateFile {

inline bool write(const QString& path, const QByteArray& contents, QString* error = nullptr)
{
    return JsonFile::write(path, contents, JsonFile::Mode::Private, error);
}

inline QString moveAside(const QString& path)
{
    return JsonFile::setAside(path);
}

} // namespace PrivateFile
