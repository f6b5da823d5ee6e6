/*
 * Turns a user's request into a job by matching words: an action, a feature text, a target folder
 * and the steps to take afterwards. parse first mends spelling and spacing, and the rules then
 * read that one text, so phrases in their lists must match what the rewrites leave. A registered
 * reader supplies the intent, and wording settles the rest. The action is found before the feature
 * text because it picks the fallback there. The source file names and project titles are worked
 * out apart from parse.
 */
#include "services/jobs/ParsedUserJob.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/JobIntentReader.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <utility>
#include <vector>

namespace ParsedUserJobRules {

struct Rewrite {
    QRegularExpression pattern;
    QString replacement;
};

// Patterns and replacements are read as Latin-1, so a row must not hold characters beyond that.
// The Unicode option makes \b and \s follow Unicode, so a letter such as é does not end a word.
std::vector<Rewrite> compile(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    std::vector<Rewrite> rewrites;
    for (const auto& [pattern, replacement] : rows)
        rewrites.push_back({QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption),
                            QString::fromLatin1(replacement)});
    return rewrites;
}

// Phrases first, then single words, each pattern replaced everywhere.
const std::vector<Rewrite>& normalizeRewrites()
{
    // Built on first use and then shared. Row order matters, as a row sees what earlier rows left:
    // "hwo are yuo" becomes "how are yuo" and then "how are you". The greeting rows use a
    // lookahead, so "hi build a timer" loses its "hi " but keeps the verb, and "hi there" stays
    // whole.
    static const std::vector<Rewrite> rewrites = compile({
        {R"((?i)\byou\s+r\b)", "you are"},
        {R"((?i)\bhow\s+r\s+u\b)", "how are you"},
        {R"((?i)\bhow\s+r\s+you\b)", "how are you"},
        {R"((?i)\bwallie\s+tlakie\b)", "walkie talkie"},
        {R"((?i)\bwallie\s+talkie\b)", "walkie talkie"},
        {R"((?i)\bwalkie\s+tlakie\b)", "walkie talkie"},
        {R"((?i)\bwbe\s+browser\b)", "web browser"},
        {R"((?i)\bwb\s+browser\b)", "web browser"},
        {R"((?i)\bhwo\s+are\b)", "how are"},
        {R"((?i)\bhow\s+are\s+yuou\b)", "how are you"},
        {R"((?i)\bhow\s+are\s+yuo\b)", "how are you"},
        {R"((?i)\bvolume\s+thing\b)", "microphone input volume bar"},
        {R"((?i)\binput\s+vol(ume)?\s+thing\b)", "microphone input volume bar"},
        {R"((?i)\bmic\s+vol\b)", "microphone input volume bar"},
        {R"((?i)\bopen\s+it\s+app\b)", "open the app"},
        {R"((?i)\bopen\s+da\s+app\b)", "open the app"},
        {R"((?i)\bopen\s+tha\s+app\b)", "open the app"},
        {R"((?i)\bn\s+open\s+da\s+app\b)", "and open the app"},
        {R"((?i)\bwhen\s+u\s+done\b)", "when done"},
        {R"((?i)\bweb\s+dedavuvi\b)", "web browser"},
        {R"((?i)\bweb\s+browsor\b)", "web browser"},
        {R"((?i)\bfire\s+fox\b)", "firefox"},
        {R"((?i)\bfrie\s+fox\b)", "firefox"},
        {R"((?i)\bprofesstional\b)", "professional"},
        {R"((?i)\bdepolying\b)", "deploying"},
        {R"((?i)\bdepoly\b)", "deploy"},
        {R"((?i)^hi\s+(?=build|create|make|scaffold))", ""},
        {R"((?i)^hey\s+(?=build|create|make|scaffold))", ""},
        {R"((?i)^hello\s+(?=build|create|make|scaffold))", ""},
        {R"((?i)\bwan\b)", "want"},
        {R"((?i)\bu\b)", "you"},
        {R"((?i)\bda\b)", "the"},
        {R"((?i)\btha\b)", "the"},
        {R"((?i)\bmisytakes\b)", "mistakes"},
        {R"((?i)\bvoluem\b)", "volume"},
        {R"((?i)\brecoder\b)", "recorder"},
        {R"((?i)\bclock\b)", "click"},
        {R"((?i)\btabe\b)", "tab"},
        {R"((?i)\bclcik\b)", "click"},
        {R"((?i)\bclik\b)", "click"},
        {R"((?i)\bhwo\b)", "how"},
        {R"((?i)\byuou\b)", "you"},
        {R"((?i)\byuo\b)", "you"},
        {R"((?i)\bwroking\b)", "working"},
        {R"((?i)\bwrking\b)", "working"},
        {R"((?i)\bworkin\b)", "working"},
        {R"((?i)\btlakie\b)", "talkie"},
        {R"((?i)\btlaki\b)", "talkie"},
        {R"((?i)\bwallie\b)", "walkie"},
    });
    return rewrites;
}

QString applyAll(QString text, const std::vector<Rewrite>& rewrites)
{
    for (const Rewrite& rewrite : rewrites) {
        // A pattern that does not compile is passed over, so a bad row costs its own rewrite and
        // not the rest.
        if (rewrite.pattern.isValid())
            text.replace(rewrite.pattern, rewrite.replacement);
    }
    return text;
}

// Line breaks and tabs become single spaces too. The clause patterns rely on this: their ".*" does
// not cross a line break.
QString collapseWhitespace(const QString& text)
{
    static const QRegularExpression runs(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString collapsed = text;
    collapsed.replace(runs, QStringLiteral(" "));
    return Text::trimmed(collapsed);
}

using Action = ParsedUserJob::PrimaryAction;
using Kind = ParsedUserJob::IntentKind;

Action primaryAction(Kind kind, const QString& lower)
{
    // Comes before the intent, so a request tied to the current project is a feature change even
    // when the reader calls it a scaffold.
    if (ParsedUserJob::wantsEditInPlaceOnly(lower))
        return Action::addFeature;
    switch (kind) {
    case Kind::directScaffold:
        return Action::scaffold;
    case Kind::imageCreate:
        return Action::imageCreate;
    case Kind::codeEdit:
        return KeywordMatch::containsAny(lower, {"fix", "bug", "crash", "error"}) ? Action::fix : Action::addFeature;
    case Kind::creativeWriting:
        return Action::generic;
    case Kind::question:
        return Action::question;
    case Kind::genericAction:
        break;
    }
    // Reached only for genericAction, where the wording decides. "build the project and open it"
    // is a build because build is tested first; "build me a timer" is not, and ends as generic for
    // want of "open".
    if (lower.contains(QLatin1String("build")) && !lower.contains(QLatin1String("build me")))
        return Action::build;
    return lower.contains(QLatin1String("open")) ? Action::open : Action::generic;
}

QString removeAll(QString text, const char* pattern)
{
    const QRegularExpression expression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
    if (expression.isValid())
        text.replace(expression, QString());
    return text;
}

QString trimClausePunctuation(const QString& text)
{
    return KeywordMatch::trimmedWhere(text, [](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char(' ');
    });
}

constexpr qsizetype kFallbackDescriptionLength = 80;

// Strips what is to happen afterwards, then the polite opening, then the closing mention of the
// app. "please add a timer to the app and open the app when done" shrinks to "please add a timer
// to the app", then "a timer to the app", then "a timer".
QString extractFeatureDescription(const QString& text, Action action)
{
    QString t = text;
    // The clause with the leading "and" comes first. Were "open the app when done" removed before
    // it, the text would be left ending in a stray "and".
    for (const char* clause : {R"((?i)\band\s+open\s+(?:the\s+|da\s+)?app.*$)",
                               R"((?i)\bopen\s+(?:the\s+|da\s+)?app\s+(?:once\s+)?(?:finished|when\s+done).*)",
                               R"((?i)\b(?:once|when)\s+(?:finished|done|complete).*)", R"((?i)\bopen\s+in\s+xcode\s*$)",
                               R"((?i)\bin\s+xcode\s*$)", R"((?i)\bopen\s+xcode\s*$)"})
        t = removeAll(t, clause);
    // Anchored at the start and tried once each in this order. "please add dark mode" loses
    // "please " first, which brings "add " to the start for the next pattern.
    for (const char* phrase : {R"((?i)^i\s+wan\s+)", R"((?i)^i\s+want\s+)", R"((?i)^please\s+)", R"((?i)^add\s+)",
                               R"((?i)^also\s+)", R"((?i)^can\s+u\s+)", R"((?i)^can\s+you\s+)"})
        t = removeAll(t, phrase);
    // A phrase cut from the middle leaves the spaces of both sides behind.
    t = collapseWhitespace(t);
    t = removeAll(t, R"((?i)\s+in\s+the\s+app\s+too\s*$)");
    t = removeAll(t, R"((?i)\s+to\s+the\s+app\s*$)");
    t = trimClausePunctuation(t);
    if (!t.isEmpty())
        return t;
    // Nothing is left when the request was all instructions. "open the app when done" is removed
    // whole, and for the open action the text itself comes back, cut to 80 characters at most.
    switch (action) {
    case Action::build:
        return QStringLiteral("build");
    case Action::fix:
        return QStringLiteral("bug fix");
    case Action::addFeature:
        return QStringLiteral("feature update");
    default:
        return Text::prefix(text, kFallbackDescriptionLength);
    }
}

// The open folder when the request is about it; the named-project lookups come with
// the project resolver, so a request outside the open project is left to discovery.
ParsedUserJob::TargetProject resolveTarget(const std::optional<QString>& projectRoot, const QString& lower)
{
    using Target = ParsedUserJob::TargetProject;
    if (!projectRoot || projectRoot->isEmpty())
        return {};
    const QString open = WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot);
    const bool inside = !open.isEmpty() && !WorkspaceBoundaryGuard::isOutsideWorkspace(open);
    // The open folder is taken only when it lies inside the workspace and the request does not
    // read as one for a new app; otherwise new work would be aimed at the project that happens to
    // be open.
    if (inside && !ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower))
        return Target{Target::Kind::currentOpen, open};
    return {};
}

QList<ParsedUserJob::OnCompleteAction> parseOnComplete(const QString& lower)
{
    using On = ParsedUserJob::OnCompleteAction;
    QList<On> actions;
    // Several rules may ask for the same step, so a repeated one is dropped and the first position
    // kept.
    const auto add = [&actions](On action) {
        if (!actions.contains(action))
            actions.append(action);
    };
    // Either a direct phrase, or a "when done" phrase together with an app or open word. "tell me
    // when done" alone adds nothing.
    if (KeywordMatch::containsAny(lower, {"open the app", "open da app", "open tha app", "launch the app", "launch app", "run the app",
                            "start the app", "open app once", "open app when", "open da app once", "n open da app"})
        || (KeywordMatch::containsAny(lower, {"when done", "when finished", "once finished", "once done", "when complete"})
            && KeywordMatch::containsAny(lower, {" app", "open"})))
        add(On::launchApp);
    if (KeywordMatch::containsAny(lower, {"open in xcode", "open xcode"})
        || (lower.contains(QLatin1String("in xcode")) && KeywordMatch::containsAny(lower, {"open", "finished", "done"})))
        add(On::openXcode);
    if (KeywordMatch::containsAny(lower, {"open canvas", "show canvas", "code canvas"}))
        add(On::openCanvas);
    // Running in Xcode needs it open, so openXcode is added ahead of xcodeRun. "run the app in
    // xcode" gives launchApp, openXcode, xcodeRun. The arrow spelling needs QStringLiteral because
    // Latin-1 has no such character.
    if (KeywordMatch::containsAny(lower, {"run it", "and run", "hit run"})
        || (lower.contains(QLatin1String("run")) && lower.contains(QLatin1String("xcode")))
        || lower.contains(QStringLiteral("product → run")) || lower.contains(QLatin1String("product -> run"))) {
        add(On::openXcode);
        add(On::xcodeRun);
    }
    return actions;
}

} // namespace ParsedUserJobRules


// The reader gets the mended text in its own case, while the word rules get it in lower case.
// Without a registered reader the intent is genericAction and wording alone picks the action.
// rawPrompt keeps the user's own spelling, trimmed at the ends.
ParsedUserJob ParsedUserJob::parse(const QString& prompt, const std::optional<QString>& projectRoot)
{
    const QString text = Text::trimmed(normalizePrompt(prompt));
    const QString lower = text.toLower();
    const std::shared_ptr<JobIntentReader> reader = JobIntentReader::registered();
    const IntentKind kind = reader ? reader->intentOf(text, projectRoot) : IntentKind::genericAction;
    ParsedUserJob job;
    job.primaryAction = ParsedUserJobRules::primaryAction(kind, lower);
    job.featureDescription = ParsedUserJobRules::extractFeatureDescription(text, job.primaryAction);
    job.targetProject = ParsedUserJobRules::resolveTarget(projectRoot, lower);
    job.onComplete = ParsedUserJobRules::parseOnComplete(lower);
    job.rawPrompt = Text::trimmed(prompt);
    return job;
}

QString ParsedUserJob::normalizePrompt(const QString& prompt)
{
    return ParsedUserJobRules::collapseWhitespace(ParsedUserJobRules::applyAll(prompt, ParsedUserJobRules::normalizeRewrites()));
}

// Expects text already in lower case. The three tests rank by strength: refusing a new scaffold
// settles it at once, and naming the current project counts unless a new project or app is
// mentioned too. So "in the current project make a new app" gives false.
bool ParsedUserJob::wantsEditInPlaceOnly(const QString& lower)
{
    if (KeywordMatch::containsAny(lower, {"not a new scaffold", "no new scaffold", "not new scaffold", "without a new scaffold"}))
        return true;
    if (KeywordMatch::containsAny(lower, {"current project", "in the current", "current allfeatures", "this project"}))
        return !KeywordMatch::containsAny(lower, {"new project", "new app"});
    return KeywordMatch::containsAny(lower, {"existing project", "edit in place"});
}

// Picks likely files by the folder's name and keeps those that exist. The result is never empty:
// with no path or no match it is the fallback name, which therefore does not prove that such a
// file exists.
QStringList ParsedUserJob::keySourceFileNames(const std::optional<QString>& projectPath)
{
    const QStringList fallback{QStringLiteral("ContentView.swift")};
    if (!projectPath || projectPath->isEmpty())
        return fallback;
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectPath);
    const QString name = PathText::lastComponent(folder).toLower();
    QStringList candidates;
    if (name.contains(QLatin1String("voicerecorder")))
        candidates = {"Sources/Services/RecordingEngine.swift", "Sources/ContentView.swift",
                      "Sources/Views/InputLevelBarView.swift"};
    else if (name.contains(QLatin1String("tonegenerator")))
        candidates = {"Sources/Services/ToneEngine.swift", "Sources/ContentView.swift"};
    else if (name.contains(QLatin1String("moonflight")))
        candidates = {"Sources/ContentView.swift", "Sources/Views/ContentView.swift"};
    else
        candidates = {"Sources/ContentView.swift", "Sources/Views/ContentView.swift", "ContentView.swift"};
    QStringList names;
    for (const QString& candidate : candidates) {
        // The check needs the relative path, but only the file name is returned, so callers cannot
        // tell which folder it was in.
        if (QFileInfo::exists(PathText::join(folder, candidate)))
            names.append(PathText::lastComponent(candidate));
    }
    return names.isEmpty() ? fallback : names;
}

QString ParsedUserJob::displayProjectName(const std::optional<QString>& name)
{
    const QString studio = QStringLiteral("DUZIVE");
    if (!name || name->isEmpty())
        return studio;
    const QString t = Text::trimmed(*name);
    const QString l = t.toLower();
    if (l == QLatin1String("open project") || l == QLatin1String("home"))
        return studio;
    // The joined spelling is found anywhere in the name, while the spaced and hyphenated ones must
    // be the whole name.
    if (l.contains(QLatin1String("voicerecorder")) || l == QLatin1String("voice recorder")
        || l == QLatin1String("voice-recorder"))
        return QStringLiteral("VoiceRecorder");
    if (l.contains(QLatin1String("virovedaruzaz")) || l == QLatin1String("duzive"))
        return studio;
    // Applies to names without lower-case letters from four characters on; a short one such as
    // "API" keeps its capitals.
    if (t == t.toUpper() && Text::length(t) >= 4)
        return Text::capitalized(t);
    return t;
}

QString ParsedUserJob::workerProjectTitle() const
{
    const QString component = targetProject.kind == TargetProject::Kind::autoDiscover
        ? QStringLiteral("open project")
        : QFileInfo(targetProject.path).fileName();
    if (component == QLatin1String("open project"))
        return QStringLiteral("DUZIVE");
    return displayProjectName(component);
}
