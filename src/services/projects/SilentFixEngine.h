#pragma once

#include "services/tools/ToolResult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

class CancelToken;

// Repairs a failed tool or build on the spot where a known remedy exists, and
// remembers for five minutes which failures it repaired so that the chat need not show
// the same failure again. The remedies themselves (builds, scaffolds) belong to the
// areas above this one, which install them in order at start-up; with none installed
// nothing is handled. Any thread may call in; the remedies block, so callers run them
// on the work pool.
class SilentFixEngine {
public:
    // What an attempt gave: whether the failure was dealt with, and an optional short
    // progress line for the chat.
    struct FixResult {
        bool handled = false;
        std::optional<QString> progressLine;
        bool operator==(const FixResult&) const = default;
    };
    // One known remedy: none when it does not apply, so the next one is tried; a result
    // (handled or not) ends the attempt. It records its own work in the audit log. The
    // token, when given, stops a build or scaffold it runs.
    using Repair = std::function<std::optional<FixResult>(const QString& errorDetail, const QString& projectRoot,
                                                          const CancelToken* cancel)>;

    // How long a repaired failure is remembered.
    static constexpr qint64 kMemorySeconds = 300;
    // How much of the lower-cased failure text identifies it.
    static constexpr int kKeyLength = 120;

    static SilentFixEngine& shared();

    // Tries the installed repairs in order until one gives a result; a handled failure is
    // remembered. Not handled when none applies. Blocking.
    FixResult attemptAutoFix(const QString& errorDetail, const QString& projectRoot,
                             const CancelToken* cancel = nullptr);
    // Forgets repairs five minutes old or older; true when the failure was repaired
    // since, else whether the failure is recoverable at all.
    bool shouldSuppressFromChat(const QString& failure);
    // Remembers a failure as repaired now.
    void rememberFix(const QString& failure);

    void addRepair(Repair repair);

    // Creates a new project (kind, name, parent folder, prompt context) and returns the
    // scaffolder's result. The application installs the project scaffolder; with none
    // installed no missing project is recreated.
    using Scaffolder = std::function<ToolResult(const QString& type, const QString& name, const QString& root,
                                             const QString& promptContext)>;
    void setScaffolder(Scaffolder scaffolder);
    // True at once for an existing path; false for an empty path and for a missing one
    // that is not a folder directly in the projects folder (a deeper one would be
    // scaffolded elsewhere and still be missing). Otherwise scaffolds an Apple app named
    // after the folder into the projects folder, audits it, and returns whether the folder
    // now exists and the scaffolder reported success. Writes files: never call it on the
    // main thread.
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
