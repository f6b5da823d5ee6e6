#pragma once

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// What the build paths share when the models cannot finish the job: the optional
// workers of a multi-worker build, and the Xcode project folder a new Mac app starts
// from.
class LocalBuildSupport {
public:
    explicit LocalBuildSupport(AgentLoop& loop);

    // True when the job is a worker of a multi-worker build whose role line names it an
    // optional "Polish" or "Docs" worker.
    bool isOptionalPolishWorker(const std::optional<QUuid>& jobID) const;
    // Makes sure the folder of a new Mac app build is an Xcode project folder before the
    // model writes code (a minimal project, or one scaffold call); returns the
    // normalised root. A root that already holds "project.yml" is returned untouched.
    QCoro::Task<QString> ensureMacAppFolderForDerozuBuild(QString projectRoot, QString prompt);

private:
    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
