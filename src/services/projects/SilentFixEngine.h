#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

// Repairs a failed tool or build on the spot where a known remedy exists, and
// remembers for five minutes which failures it repaired so that the chat need not show
// the same failure again. The repairs themselves are installed by the areas that know
// them; with none installed nothing is handled. Any thread may call in.
class SilentFixEngine {
public:
    // What an attempt gave: whether the failure was dealt with, and an optional short
    // progress line for the chat.
    struct FixResult {
        bool handled = false;
        std::optional<QString> message;
        bool operator==(const FixResult&) const = default;
    };
    // One known remedy: none when it does not apply to the failure, else its result.
    // It records its own work in the audit log.
    using Repair = std::function<std::optional<FixResult>(const QString& errorDetail, const QString& projectRoot)>;

    // How long a repaired failure is remembered.
    static constexpr qint64 kMemorySeconds = 300;
    // How much of the lower-cased failure text identifies it.
    static constexpr int kKeyLength = 120;

    static SilentFixEngine& shared();

    // Tries the installed repairs in order; the first that handles the failure wins and
    // the failure is remembered. Not handled when none applies.
    FixResult attemptAutoFix(const QString& errorDetail, const QString& projectRoot);
    // Forgets repairs older than five minutes; true when the failure was repaired within
    // them, else whether the failure is recoverable at all.
    bool shouldSuppressFromChat(const QString& failure);
    // Remembers a failure as repaired now.
    void rememberFix(const QString& failure);

    void addRepair(Repair repair);

    // Creates a new project (kind, name, parent folder, prompt context) and returns the
    // scaffolder's text, which begins "Error: " on failure. The application installs the
    // project scaffolder; with none installed no missing project is recreated.
    using Scaffolder = std::function<QString(const QString& type, const QString& name, const QString& root,
                                             const QString& promptContext)>;
    void setScaffolder(Scaffolder scaffolder);
    // True at once for an existing path; false for an empty path and for a missing one
    // that is not a folder directly or deeper under the projects folder. Otherwise
    // scaffolds an Apple app named after the folder into the projects folder, audits the
    // repair, and returns whether the folder now exists and the scaffolder succeeded.
    // Writes files: never call it on the main thread.
    bool ensureMissingProjectPath(const QString& path);
    // Tests only: no repairs and no memory.
    void resetForTesting();

private:
    static QString memoryKey(const QString& failure);
    void forgetExpired(const QDateTime& now);

    QMutex m_mutex;
    QList<Repair> m_repairs;
    Scaffolder m_scaffolder;
    QHash<QString, QDateTime> m_recentFixes;
};
