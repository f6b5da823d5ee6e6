#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// What the port generator asks of the project documentation and the Xcode tools, which
// live in areas above it: the application registers it in the ServiceRegistry. Without
// one the port is written without refreshing "Docs", without the architecture PDF and
// with no targets in its manifest. Each function blocks (worker threads).
struct WindowsPortDocumentation {
    // Rewrites the project's "Docs" folder.
    std::function<void(const QString& projectRoot)> refreshDocs;
    // Writes the project's architecture PDF for the "windows" document type to `savePath`.
    std::function<void(const QString& projectRoot, const QString& savePath)> writeArchitecturePdf;
    // The Xcode target names of the project's project.yml.
    std::function<QStringList(const QString& projectRoot)> targetNames;

    static std::shared_ptr<WindowsPortDocumentation> registered();
};
