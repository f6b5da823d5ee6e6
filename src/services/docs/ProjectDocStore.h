#pragma once

#include "services/docs/ProjectDocResult.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Decides when a project's documentation is written: once when a project without
// "Docs/ARCHITECTURE.md" is opened, and again 1.5 s after the last saved or changed file
// of an Xcode-style project (one run for every project saved meanwhile). For the
// program's own source tree its code documentation script runs as well. Main thread; the
// calls return at once and the generation runs on the work pool.
class ProjectDocStore : public QObject {
    Q_OBJECT

public:
    static ProjectDocStore& shared();
    explicit ProjectDocStore(QObject* parent = nullptr);

    // Writes a project's documentation set: the project folder and the changed file below
    // it, or none for the whole set. ProjectDocGenerator::generateAll unless a test
    // installs another (an empty one puts it back); called on the work pool.
    using Generator = std::function<ProjectDocResult(const QString& projectPath, const std::optional<QString>& changedFile)>;
    void setGenerator(Generator generator);

    void ensureDocsOnOpen(const QString& projectPath);
    // The nearest folder above the file that holds "project.yml" or an ".xcodeproj" is
    // scheduled; nothing for a file outside any such project. The folders are searched on
    // the work pool, one saved file at a time in the order saved.
    void scheduleRegenerationForFile(const QString& path);
    // True while saved files wait for their project to be found.
    bool isFindingProjects() const { return m_findingProject || !m_filesToPlace.isEmpty(); }
    void scheduleRegeneration(const QString& projectPath, const std::optional<QString>& changedFile);

    // When documentation was last produced, by normalised project folder; only grows.
    QHash<QString, QDateTime> lastGeneratedAt() const { return m_lastGeneratedAt; }
    // The projects waiting for the debounced run.
    QSet<QString> pendingRegen() const { return m_pendingRegen; }

Q_SIGNALS:
    void lastGeneratedAtChanged();

private:
    QCoro::Task<> generateOnOpen(QString root, bool docsMissing);
    QCoro::Task<> regeneratePending(std::optional<QString> changedFile);
    QCoro::Task<ProjectDocResult> generate(QString root, std::optional<QString> changedFile);
    // The own source tree's code documentation step; the message for the log, if any.
    QCoro::Task<std::optional<QString>> runCodeDocs(QString root, std::optional<QString> changedFile, QString trigger);
    void markGenerated(const QString& root);
    void placeNextSavedFile();

    Generator m_generator;
    QSet<QString> m_pendingRegen;
    QStringList m_filesToPlace;
    bool m_findingProject = false;
    std::shared_ptr<void> m_regenTimer;
    QHash<QString, QDateTime> m_lastGeneratedAt;
};
