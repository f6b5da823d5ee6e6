#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Decides when a project's documentation is written: once when a project without
// "Docs/ARCHITECTURE.md" is opened, and again 1.5 s after the last saved or changed file
// of an Xcode-style project (one run for every project saved meanwhile). Main thread; the
// calls return at once and the generation runs on the work pool.
class ProjectDocStore : public QObject {
    Q_OBJECT

public:
    static ProjectDocStore& shared();
    explicit ProjectDocStore(QObject* parent = nullptr);

    // Writes a project's documentation set: the project folder and the changed file below
    // it, or none for the whole set. Returns the summary that is logged. Installed by the
    // documentation generator at start-up; without one nothing is written.
    using Generator = std::function<QString(const QString& projectPath, const std::optional<QString>& changedFile)>;
    void setGenerator(Generator generator);

    void ensureDocsOnOpen(const QString& projectPath);
    // The nearest folder above the file that holds "project.yml" or an ".xcodeproj" is
    // scheduled; nothing for a file outside any such project.
    void scheduleRegenerationForFile(const QString& path);
    void scheduleRegeneration(const QString& projectPath, const std::optional<QString>& changedFile);

    // The projects waiting for the debounced run.
    QSet<QString> pendingRegen() const { return m_pendingRegen; }

private:
    void runPending(const std::optional<QString>& changedFile);

    Generator m_generator;
    QSet<QString> m_pendingRegen;
    std::shared_ptr<void> m_regenTimer;
};
