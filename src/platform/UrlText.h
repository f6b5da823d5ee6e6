#pragma once

#include <QString>
#include <optional>

// Base URLs as the user or a setting gives them: with or without slashes at the ends.
namespace UrlText {

// `text` with every "/" removed from both ends.
QString trimSlashes(const QString& text);

// The base URL without slashes at its ends, followed by `path` ("/api/tags"), when that
// is an absolute http or https URL with a host; otherwise nothing.
std::optional<QString> httpEndpoint(const QString& baseURL, const QString& path);

} // namespace UrlText
