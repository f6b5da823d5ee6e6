#pragma once

#include <QString>

// What a new game gets beside its own files so that it ships like any other project: the
// project documents (Docs/ with its pages and PDFs) and the Windows port. Both are made by
// other areas; the application registers the implementation in the ServiceRegistry
// (tests register recording doubles). Blocking, like the scaffolds that call it: on a
// worker, never the main thread. Failures are the documents' and the port's own business
// and never change a scaffold's result.
class GameDeliverables {
public:
    virtual ~GameDeliverables() = default;

    virtual void generateDocs(const QString& projectPath) = 0;
    // The port's report.
    virtual QString generateWindowsPort(const QString& projectPath) = 0;

    // The registered implementation, else the build's own: the documents through
    // ProjectDocGenerator, the Windows port through WindowsDeploymentService.
    static GameDeliverables& shared();
};
