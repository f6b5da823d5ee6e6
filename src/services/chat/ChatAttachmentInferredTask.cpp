#include "services/chat/ChatAttachmentInferredTask.h"

#include "platform/Text.h"

#include <array>

namespace ChatAttachmentContext {

namespace {

struct IssueRow {
    InferredTask::IssueType type;
    const char* raw;
    const char* sentence;
    const char* step;
};

using Issue = InferredTask::IssueType;

const std::array<IssueRow, 7> kIssues{{
    {Issue::cpuSpin, "cpu_spin",
     "App is pegging CPU at 100% — likely infinite onChange/restart loop in SwiftUI audio code.",
     "Find infinite loop / onChange restart in SwiftUI audio code"},
    {Issue::sigterm, "sigterm", "Process received SIGTERM — fix crash/hang in the app.",
     "Trace SIGTERM — fix crash or hang"},
    {Issue::audioOverload, "audio_overload", "HALC audio overload — fix AVAudioEngine restart loop.",
     "Fix AVAudioEngine / HALC restart loop"},
    {Issue::compileError, "compile_error", "Fix compile errors shown in Xcode.", "Fix compile errors shown in Xcode"},
    {Issue::xcodeDebug, "xcode_debug", "Debug the Xcode issue visible in the screenshot.",
     "Debug Xcode issue from screenshot"},
    {Issue::swiftUICrash, "swiftui_crash", "Fix SwiftUI crash shown in debugger.",
     "Fix SwiftUI crash from debugger output"},
    {Issue::generalCodeFix, "code_fix", "Apply code fix for the error shown.", "Apply code fix for error in screenshot"},
}};

const IssueRow& row(Issue type)
{
    for (const IssueRow& r : kIssues) {
        if (r.type == type)
            return r;
    }
    return kIssues.back();
}

constexpr qsizetype kLongEnoughPrompt = 20;
constexpr qsizetype kSummaryCharsInBlock = 2500;

} // namespace

QString InferredTask::toRaw(IssueType type)
{
    return QString::fromUtf8(row(type).raw);
}

std::optional<InferredTask::IssueType> InferredTask::fromRaw(const QString& raw)
{
    for (const IssueRow& r : kIssues) {
        if (raw == QLatin1String(r.raw))
            return r.type;
    }
    return std::nullopt;
}

QString InferredTask::promptSentence(IssueType type)
{
    return QString::fromUtf8(row(type).sentence);
}

QString InferredTask::planStep(IssueType type)
{
    return QString::fromUtf8(row(type).step);
}

QString InferredTask::suggestedPrompt(const QString& fallback) const
{
    if (!Text::isBlank(fallback) && Text::length(fallback) >= kLongEnoughPrompt)
        return fallback;
    QStringList parts{QStringLiteral("Fix the issue shown in the attached screenshot(s).")};
    if (projectName)
        parts.append(QStringLiteral("Project: ") + *projectName + u'.');
    if (issueType)
        parts.append(promptSentence(*issueType));
    if (suggestedRoot)
        parts.append(QStringLiteral("Project folder: ") + *suggestedRoot);
    parts.append(QStringLiteral("Edit the source files, run xcodebuild, and report results."));
    return parts.join(u' ');
}

QStringList InferredTask::planSteps() const
{
    QStringList steps;
    if (!visionSummaries.isEmpty())
        steps.append(QStringLiteral("Analyze screenshot(s) — OCR + detect app/errors"));
    if (issueType)
        steps.append(planStep(*issueType));
    if (requiresCodeFix) {
        steps.append(QStringLiteral("Read relevant Swift sources in ")
                     + suggestedRoot.value_or(QStringLiteral("detected project")));
        steps.append(QStringLiteral("Edit source files to fix the issue"));
        steps.append(QStringLiteral("Run xcodebuild and report build result"));
    } else if (!visionSummaries.isEmpty()) {
        steps.append(QStringLiteral("Answer based on screenshot analysis"));
    }
    return steps;
}

QString InferredTask::contextBlock() const
{
    if (visionSummaries.isEmpty() && !requiresCodeFix)
        return {};
    QStringList lines{QStringLiteral("Vision-first task inference (analyzed before routing):")};
    if (projectName)
        lines.append(QStringLiteral("• Detected project: ") + *projectName);
    if (issueType)
        lines.append(QStringLiteral("• Issue type: ") + toRaw(*issueType));
    if (suggestedRoot)
        lines.append(QStringLiteral("• Suggested project root: ") + *suggestedRoot);
    if (requiresCodeFix)
        lines.append(QStringLiteral("• ACTION: Fix Swift/code in the project — edit files, rebuild with xcodebuild. "
                                    "Do NOT use browser_fix_suggest."));
    for (qsizetype k = 0; k < visionSummaries.size(); ++k)
        lines.append(QStringLiteral("• Screenshot %1 analysis:\n  ").arg(k + 1)
                     + Text::prefix(visionSummaries.at(k), kSummaryCharsInBlock));
    return lines.join(u'\n');
}

} // namespace ChatAttachmentContext
