#include "services/jobs/ParsedUserJob.h"

#include "platform/Text.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <utility>

// The words a parsed job is shown with while it runs. "DUZIVE" stands for no particular
// project in the worker texts.

namespace {

using TextAction = ParsedUserJob::PrimaryAction;
using TextOnComplete = ParsedUserJob::OnCompleteAction;

QString jobTextActionTitle(TextAction action)
{
    switch (action) {
    case TextAction::addFeature: return QStringLiteral("Add feature");
    case TextAction::fix: return QStringLiteral("Fix code");
    case TextAction::build: return QStringLiteral("Build project");
    case TextAction::scaffold: return QStringLiteral("Scaffold project");
    case TextAction::open: return QStringLiteral("Open");
    case TextAction::imageCreate: return QStringLiteral("Generate image");
    case TextAction::question: return QStringLiteral("Answer");
    case TextAction::generic: break;
    }
    return QStringLiteral("Run task");
}

QString jobTextPrimaryLine(TextAction action)
{
    switch (action) {
    case TextAction::addFeature: return QStringLiteral("Primary: add a feature to existing source files — edit in place.");
    case TextAction::fix: return QStringLiteral("Primary: fix a bug or error in existing project files.");
    case TextAction::build: return QStringLiteral("Primary: build/compile the open project.");
    case TextAction::scaffold: return QStringLiteral("Primary: create a new project from template.");
    case TextAction::open: return QStringLiteral("Primary: open a file, folder, or app.");
    case TextAction::imageCreate: return QStringLiteral("Primary: generate an image (SD WebUI).");
    case TextAction::question: return QStringLiteral("Primary: answer a question — no tools unless needed.");
    case TextAction::generic: break;
    }
    return QStringLiteral("Primary: run tools to fulfill the request.");
}

// Chat shorthand that survives the prompt normaliser, fixed once more for display.
const std::array<std::pair<QRegularExpression, QString>, 9>& jobTextCleanups()
{
    static const auto make = [](const char* pattern, const char* replacement) {
        return std::pair{QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption),
                         QString::fromLatin1(replacement)};
    };
    static const std::array<std::pair<QRegularExpression, QString>, 9> cleanups{
        make(R"((?i)\bwan\b)", "want"),
        make(R"((?i)\bi\s+wan\b)", "I want"),
        make(R"((?i)\bu\b)", "you"),
        make(R"((?i)\bda\b)", "the"),
        make(R"((?i)\btha\b)", "the"),
        make(R"((?i)\bmisytakes\b)", "mistakes"),
        make(R"((?i)\bvoluem\b)", "volume"),
        make(R"((?i)\brecoder\b)", "recorder"),
        make(R"((?i)\bvoicerec\b)", "voice recorder"),
    };
    return cleanups;
}

bool jobTextContainsAny(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

} // namespace

QString ParsedUserJob::activityTitle() const
{
    if (jobTextContainsAny(cleanedFeatureDescription().toLower(), {"microphone", "mic volume", "input level"}))
        return QStringLiteral("Add mic input level");
    return jobTextActionTitle(primaryAction);
}

QString ParsedUserJob::activityDetail() const
{
    QStringList parts;
    if (!featureDescription.isEmpty() && primaryAction != TextAction::question && primaryAction != TextAction::generic)
        parts.append(cleanedFeatureDescription());
    if (targetProject.kind != TargetProject::Kind::autoDiscover) {
        const QString last = QFileInfo(targetProject.path).fileName();
        if (!last.isEmpty() && last != QLatin1String("open project"))
            parts.append(QStringLiteral("in ") + last);
    }
    const QString onCompleteText = onCompleteSummary();
    if (!onCompleteText.isEmpty())
        parts.append(onCompleteText);
    if (parts.isEmpty())
        return Text::prefix(rawPrompt, 100);
    return parts.join(QStringLiteral(" · "));
}

QString ParsedUserJob::cleanedFeatureDescription() const
{
    QString text = normalizePrompt(featureDescription);
    for (const auto& [pattern, replacement] : jobTextCleanups())
        text.replace(pattern, replacement);
    static const QRegularExpression whitespaceRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    text = Text::trimmed(text.replace(whitespaceRun, QStringLiteral(" ")));
    if (text.isEmpty())
        return featureDescription;
    const QString first = Text::prefix(text, 1);
    return first.toUpper() + text.mid(first.size());
}

QString ParsedUserJob::situationText() const
{
    QString wanted = cleanedFeatureDescription();
    if (wanted.isEmpty())
        wanted = Text::prefix(normalizePrompt(rawPrompt), 120);
    QString text = QStringLiteral("User wants ") + wanted;
    if (targetProject.kind == TargetProject::Kind::autoDiscover)
        return text + QLatin1Char('.');
    return text + QStringLiteral(" in the **current** ") + QFileInfo(targetProject.path).fileName()
        + QStringLiteral(" project (not a new scaffold).");
}

QString ParsedUserJob::understandingText() const
{
    QStringList lines{jobTextPrimaryLine(primaryAction)};
    if (targetProject.kind != TargetProject::Kind::autoDiscover)
        lines.append(QStringLiteral("Target project: ") + targetProject.path);
    if (!onComplete.isEmpty())
        lines.append(QStringLiteral("When finished: ") + onCompleteSummary() + QLatin1Char('.'));
    return lines.join(QLatin1Char('\n'));
}

QString ParsedUserJob::onCompleteSummary() const
{
    QStringList phrases;
    for (const TextOnComplete action : onComplete) {
        switch (action) {
        case TextOnComplete::launchApp: phrases.append(QStringLiteral("launch app when done")); break;
        case TextOnComplete::openXcode: phrases.append(QStringLiteral("open Xcode when done")); break;
        case TextOnComplete::xcodeRun: phrases.append(QStringLiteral("run in Xcode (Product → Run)")); break;
        case TextOnComplete::openCanvas: phrases.append(QStringLiteral("open canvas when done")); break;
        }
    }
    return phrases.join(QStringLiteral(", "));
}

QString ParsedUserJob::workerActionSummary() const
{
    const QString cleaned = cleanedFeatureDescription();
    if (jobTextContainsAny(cleaned.toLower(), {"microphone", "mic volume", "input level", "volume bar", "volume thing"}))
        return QStringLiteral("Adding volume bar");
    constexpr qsizetype kSummaryLimit = 48;
    if (!cleaned.isEmpty() && Text::length(cleaned) <= kSummaryLimit)
        return cleaned;
    return jobTextActionTitle(primaryAction);
}

QString ParsedUserJob::workerDisplayTitle() const
{
    const QString project = workerProjectTitle();
    const QString summary = workerActionSummary();
    if (!project.isEmpty() && project != QLatin1String("DUZIVE") && project != QLatin1String("open project"))
        return project + QStringLiteral(" · ") + summary;
    return summary.isEmpty() ? activityTitle() : summary;
}

QString ParsedUserJob::initialWorkerSubStatus() const
{
    switch (primaryAction) {
    case TextAction::addFeature:
    case TextAction::fix:
        if (jobTextContainsAny(cleanedFeatureDescription().toLower(), {"volume", "microphone"}))
            return QStringLiteral("Adding volume bar");
        break;
    case TextAction::build:
        return QStringLiteral("Building ") + workerProjectTitle() + QStringLiteral(" in Xcode");
    case TextAction::scaffold:
        return QStringLiteral("Scaffolding ") + workerProjectTitle();
    default:
        break;
    }
    return QStringLiteral("Planning next moves…");
}
