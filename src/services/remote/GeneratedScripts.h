#pragma once

#include <QString>
#include <optional>

// The small Python programs the device and server tools write into the projects folder
// (a mock server for devices, a site spider), and how they are written. Values a model
// chose never become code: routes are data in a file beside the server, a URL is an
// escaped string literal, a name is one plain folder name.
namespace GeneratedScripts {

// `name` as one folder name: spaces removed, separators turned into "-", no leading
// dot; `fallback` when nothing is left.
QString folderName(const QString& name, const QString& fallback);

// A server on 0.0.0.0:`port` answering every GET and POST with the JSON of its path in
// "routes.json" beside it, or an echo of the path and method.
QString mockServer(int port);

// A breadth-first crawler of the pages of `startURL`'s origin, at most `maxPages`.
QString webSpider(const QString& startURL, int maxPages);

// Creates `folder` and writes `fileName` in it, executable when `executable`. None on
// success, else "Error: …" naming what could not be written.
std::optional<QString> write(const QString& folder, const QString& fileName, const QString& text,
                             bool executable);

// True for an absolute http or https URL with a host.
bool isHttpUrl(const QString& text);

} // namespace GeneratedScripts
