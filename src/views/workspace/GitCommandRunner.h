#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>

class WorkspaceStore;

// The git commands that the Changes panel runs itself (Pull, Fetch, a row's Stage): one
// command line in the open folder on the work pool, then the git state read again, in
// that order with nothing in between. While a command runs it is listed as under way,
// so the panel can show it; the window stays responsive meanwhile.
class GitCommandRunner : public QObject {
    Q_OBJECT

public:
    enum class Report {
        resultLine, // the runner's answer, unchanged, becomes the panel's result line
        dropOutput,
    };

    explicit GitCommandRunner(WorkspaceStore& workspace, QObject* parent = nullptr);

    // Does nothing without an open folder.
    void run(const QString& command, Report report);
    QCoro::Task<> perform(QString command, Report report);

    // The command lines under way, oldest first.
    const QStringList& underWay() const { return m_underWay; }

Q_SIGNALS:
    void underWayChanged();

private:
    WorkspaceStore& m_workspace;
    QStringList m_underWay;
};
