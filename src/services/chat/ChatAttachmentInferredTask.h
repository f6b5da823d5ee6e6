#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ChatAttachmentContext {

// What a request's attached screenshots seem to ask for, read from their image
// summaries by keyword: the project they show, the kind of problem, where the project
// lies, whether the answer needs a code change and whether they show a developer tool.
// Made once per request (see inferTask) and never changed afterwards.
struct InferredTask {
    enum class IssueType {
        cpuSpin,
        sigterm,
        audioOverload,
        compileError,
        xcodeDebug,
        swiftUICrash,
        generalCodeFix,
    };
    static QString toRaw(IssueType type);
    static std::optional<IssueType> fromRaw(const QString& raw);
    // The issue's sentence in a composed prompt and its step in the plan.
    static QString promptSentence(IssueType type);
    static QString planStep(IssueType type);

    std::optional<QString> projectName;
    std::optional<IssueType> issueType;
    std::optional<QString> suggestedRoot;
    QStringList visionSummaries; // one per image whose summary was not empty
    bool requiresCodeFix = false;
    bool isDebuggerScreenshot = false;

    // `fallback` itself when it has 20 characters or more and is not blank; else a
    // prompt composed from the task.
    QString suggestedPrompt(const QString& fallback) const;
    QStringList planSteps() const;
    // The block that ends the "Attached context" of a request; empty when there is
    // nothing to say.
    QString contextBlock() const;

    bool operator==(const InferredTask&) const = default;
};

} // namespace ChatAttachmentContext
