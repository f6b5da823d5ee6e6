#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The structured reading of one typed request by fixed rules: what to do, the feature
// in the user's words, which project, and what to do once the work is finished. Pure
// apart from file-existence checks.
struct ParsedUserJob {
    enum class PrimaryAction { addFeature, fix, build, scaffold, open, imageCreate, question, generic };
    enum class OnCompleteAction { launchApp, openXcode, xcodeRun, openCanvas };
    struct TargetProject {
        enum class Kind { currentOpen, path, autoDiscover };
        Kind kind = Kind::autoDiscover;
        QString path; // empty for autoDiscover
        bool operator==(const TargetProject&) const = default;
    };

    QString rawPrompt;
    PrimaryAction primaryAction = PrimaryAction::generic;
    QString featureDescription;
    TargetProject targetProject;
    QList<OnCompleteAction> onComplete;

    bool operator==(const ParsedUserJob&) const = default;

    // The name a project is shown under: "DUZIVE" for none, the home chat and the
    // program's own folder; an all-capitals name of 4 or more characters capitalised.
    static QString displayProjectName(const std::optional<QString>& name);
    // The project shown for the job's worker: the target folder's display name, or
    // "DUZIVE" when the job names no folder.
    QString workerProjectTitle() const;
    // The job's readable plan, one line per step; a build of a named folder holds a step
    // with "build_project".
    QStringList planSteps() const;

    // The texts a running job is shown with: its activity row, the brain plan of a run
    // and its worker row. Pure.
    QString activityTitle() const;
    QString activityDetail() const;
    QString cleanedFeatureDescription() const;
    QString situationText() const;
    QString understandingText() const;
    QString onCompleteSummary() const;
    QString workerActionSummary() const;
    QString workerDisplayTitle() const;
    QString initialWorkerSubStatus() const;
    // "Read " + the key source files of the project + " (if present)".
    static QString keySourceFileStep(const std::optional<QString>& projectPath);

    static ParsedUserJob parse(const QString& prompt, const std::optional<QString>& projectRoot);
    // Chat shorthand and common misspellings repaired, runs of white space collapsed,
    // trimmed.
    static QString normalizePrompt(const QString& prompt);
    // The lower-cased prompt insists on changing the current project in place.
    static bool wantsEditInPlaceOnly(const QString& lower);
    // The source files a code edit of the project most likely touches; never empty.
    static QStringList keySourceFileNames(const std::optional<QString>& projectPath);

    // What request understanding makes of a request (through the registered
    // JobIntentReader; without one every request reads as a generic action).
    enum class IntentKind { directScaffold, imageCreate, codeEdit, creativeWriting, question, genericAction };
};
