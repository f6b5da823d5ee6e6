#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"

#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

class WorkspacePath;

// How a request is understood and served.
namespace LocalIntentRouter {

// True for an existing folder the studio can open as a project: one made from the
// voice-recorder or tone-generator template, or one holding an Xcode project. Reads
// the file system; an unreadable folder counts as empty.
bool isOpenScaffoldProject(const QString& path);
bool isOpenScaffoldProject(const WorkspacePath& folder);

// True for an existing folder a chat may stay locked to: an open scaffold project, or a
// folder that project discovery lists as a project (its build file, page or sketch), as
// every project the studio scaffolds here is before any Xcode project exists for it.
// Reads the file system.
bool isLockableProjectFolder(const QString& path);
bool isLockableProjectFolder(const WorkspacePath& folder);

// --- Keyword predicates ----------------------------------------------------------
// Yes-or-no tests of a lower-cased request, each a first-match chain of substring,
// prefix, equality and whole-word tests over fixed lists; they do not lower-case
// their argument (shouldSkipHyperArmy does). The settings they depend on (the remote
// provider, direct local builds) are read through RequestFacts on every call.

// The router's own typo correction (a smaller table than the input corrector's):
// tokens split at any white space, each stripped of edge punctuation, a misspelt word
// replaced in lower case, joined with single spaces.
QString correctText(const QString& text);
// Filler and command words that never become part of a project name (lower case).
const QSet<QString>& stopWords();
bool isStopWord(const QString& word); // any letter case
// Whole word, case-sensitive, with Unicode word boundaries.
bool containsWord(const QString& text, const QString& word);
// Group 1 of the first match of a pattern compiled without options; none when the
// pattern does not compile, nothing matches, or group 1 took no part.
std::optional<QString> firstMatch(const QString& pattern, const QString& text);
// Groups 1 and 2 of the first match, each trimmed of spaces and tabs; none unless both
// took part.
std::optional<std::pair<QString, QString>> firstTwoGroups(const QString& pattern, const QString& text);

// Runs `body` one level deeper on this thread's classifier guard, or answers
// `fallback` when 13 guarded bodies are already active on this thread.
inline constexpr int kClassifierGuardLimit = 13;
int intentClassifierDepth();
void setIntentClassifierDepth(int depth); // tests reach the bound with it
template <typename T, typename Body>
T withIntentClassifierGuard(T fallback, Body body)
{
    const int depth = intentClassifierDepth();
    if (depth >= kClassifierGuardLimit)
        return fallback;
    setIntentClassifierDepth(depth + 1);
    T result = body();
    setIntentClassifierDepth(depth);
    return result;
}

// Small talk and status questions. instantReply and isInstantChatOnlyPublic take the
// raw prompt; the project list (so: main thread) and the audit summary are the only
// outside reads.
std::optional<QString> instantReply(const QString& prompt);
bool isInstantChatOnlyPublic(const QString& prompt);
bool looksLikeCasualStatusQuestion(const QString& prompt);
bool looksLikeCasualChat(const QString& lower);

// The kind of request.
bool looksLikeActionTask(const QString& lower);
bool looksLikeProjectReadinessQuestion(const QString& lower);
bool looksLikeProjectStatusQuestion(const QString& lower);
bool looksLikeFixExistingProjectIntent(const QString& lower);
bool looksLikeVagueFix(const QString& lower);
bool looksLikeIncrementalEdit(const QString& lower);
bool looksLikeAppFeatureAddition(const QString& lower);
bool looksLikeOpenProjectUIVerification(const QString& lower);
bool looksLikeToneGeneratorEdit(const QString& lower);
bool looksLikeRunOnlyPhrase(const QString& lower);
bool looksLikeRunOnlyIntent(const QString& lower);
bool looksLikeRunOnlyIntentPublic(const QString& lower);
bool looksLikeCreativeWritingTask(const QString& lower);
bool shouldSkipHyperArmy(const QString& prompt);

// How a build request is served.
bool looksLikeDirectScaffoldTask(const QString& lower);
bool localBuildBypass(const QString& lower);
bool prefersTemplateFirstScaffold(const QString& lower);
bool prefersResearchFirstAIBuildImpl(const QString& lower);
bool prefersResearchFirstAIBuild(const QString& lower); // under the classifier guard
bool looksLikeSimpleMacAppBuild(const QString& lower);
// The project folder does not change the answer.
bool prefersFastSingleAgentMacBuildPublic(const QString& lower, const std::optional<QString>& projectRoot);
bool scaffoldCodeBuildKeywordsDirect(const QString& lower);
bool looksLikeGameStudioRequest(const QString& lower);
// Work on the program itself: its source, window, icon or installer.
bool looksLikeVodozevSelfWork(const QString& lower);

// Which built-in template a request names.
bool looksLikeWebBrowserScaffold(const QString& lower);
bool looksLikeWebBrowserRepair(const QString& lower);
bool looksLikeBrowserFeatureAddition(const QString& lower);
bool looksLikeBusinessCalculatorScaffold(const QString& lower);
bool looksLikeAdvancedCalculatorScaffold(const QString& lower);
bool looksLikeDuziveMobileScaffold(const QString& lower);
bool looksLikeFRPServerScaffold(const QString& lower);
bool voiceRecorderKeywordsDirect(const QString& lower);
bool voiceRecorderProKeywordsDirect(const QString& lower);
bool looksLikeVoiceRecorderProScaffold(const QString& lower);

// Pictures, opening projects and Xcode.
bool imageRequestKeywordsDirect(const QString& lower);
bool looksLikeImageRequest(const QString& lower);
bool wantsOpenGeneratedMediaDirect(const QString& lower);
bool openOnlyIntentKeywordsDirect(const QString& lower);
bool looksLikeOpenInXcodeIntent(const QString& lower);
bool wantsOpenInXcodeWhenReady(const QString& lower);
// An open request aimed at Xcode or a known app; `corrected` is the typo-corrected
// prompt.
bool looksLikeOpenXcodeIntent(const QString& lower, const QString& corrected);

// One of the built-in templates a create request can be served from at once.
struct DirectScaffoldEntry {
    QString name;    // project folder name
    QString display; // label shown in the chat
    QString query;   // what finds the project again in Xcode
    QString summary; // "Building …"
    bool operator==(const DirectScaffoldEntry&) const = default;
};
// Under the classifier guard (no entry when it refuses).
std::optional<DirectScaffoldEntry> directScaffoldEntry(const QString& lower);
// The entry's display label, or "Xcode project" when the text selects none.
QString directScaffoldLabel(const QString& lower);
// The project kind passed as "project_type" to the scaffold tool: "apple_app",
// "arduino", "python_server", "html_site", "ios_app" or "mac_orvane".
QString inferScaffoldType(const QString& text);
// --- end of keyword predicates ---------------------------------------------------

// ---- project lookup on disk ------------------------------------------------------------
// Plain reads of the disk on the calling thread; nothing is cached. A project folder
// directly holds "project.yml" or an entry ending in ".xcodeproj". Hidden entries are
// skipped and folders are listed in name order.

// "~/Desktop" (unexpanded) when the request mentions the desktop, else the install's
// Projects folder.
QString scaffoldRoot(const QString& prompt);
// The folder directly holds an entry ending in ".xcodeproj".
bool hasRealXcodeProject(const QString& path);
// The search texts for a name: the target name, its letters and digits, the query's
// words of three characters or more, and the sample projects' aliases.
QStringList projectSearchTerms(const QString& query, const QString& targetName);
// How well a project folder matches the terms: the name match, ranked further by its
// markers and the sample projects' preferences; 0 inside the program's own source.
int scoreProject(const QString& dir, const QString& folderName, bool hasYml, bool hasXproj,
                 const QStringList& searchTerms);
// The name-match part of the score alone: what makes a folder a candidate at all.
int projectNameMatchScore(const QString& folderName, const QStringList& searchTerms);
// The best-scoring project folder whose name matches the name, three levels deep under
// the install's Projects folder (when the install is usable) and the application
// support Projects folder; none when discovery is paused or no folder's name matches.
// Of equal scores the one found first wins.
std::optional<QString> findProject(const QString& name);
// A top-level folder of the projects roots whose name contains the query or is part of
// it; the first in listing order.
std::optional<QString> resolveKnownProjectPath(const QString& query);
// The most recently modified top-level Xcode project folder of the projects roots.
std::optional<QString> mostRecentScaffoldProject();
// The folder names tried first for "run it", in order.
const QStringList& preferredRunTargetNames();
std::optional<QString> preferredRunTargetFromDisk();

// ---- project names and open queries ---------------------------------------------------

// Up to three meaningful words, capitalised and run together, at most 28 characters.
QString toProjectName(const QString& text);
// The project name a request means, by a fixed order of rules; `fallback` when none.
QString extractNameRaw(const QString& prompt, const QString& fallback);
// A clean project name from a request or from a worker prompt written by the engine.
QString normalizedProjectName(const QString& text, const QString& fallback);
QString extractOpenProjectQuery(const QString& corrected, const QString& lower);
// Trimmed, then each suffix (in lower case) removed once, in list order, when the text
// ends with it, trimming spaces and tabs after each: "calc app please" keeps " app".
QString withoutQuerySuffixes(const QString& query, std::initializer_list<const char*> suffixes);
QString cleanOpenProjectQuery(const QString& query);
QString extractOpenProjectQueryFromOpenIntent(const QString& text, const QString& lower);
// The picture description of an image request, without its polite lead-in.
QString extractImagePrompt(const QString& prompt);

// ---- arguments inside a request ---------------------------------------------------------

std::optional<QString> extractURL(const QString& text);
std::optional<QString> extractImagePath(const QString& text);
std::optional<QString> extractBareDomain(const QString& text);
// The "ssh_run" arguments: "host", "user" (only a safe user name, else empty),
// "command" and, from the host's profile, "identity_file". None without a host, and none
// when "run", "execute" or "command" introduces no command the user named (quoted, or a
// bare command line rather than a sentence): the model reads such a request. With no
// such word the command is the login probe "echo vodozev-ok".
std::optional<QVariantMap> parseSSH(const QString& text);

// ---- project path resolvers -------------------------------------------------------------

std::optional<QString> resolveRunProjectPath(const QString& lower, const QString& corrected, const QString& projectRoot);
std::optional<QString> resolveOpenProjectPath(const QString& lower, const QString& corrected, const QString& projectRoot);
std::optional<QString> resolveVerificationProjectDir(const QString& prompt, const QString& lower,
                                                     const QString& projectRoot);
// The web-browser project a browser feature request targets.
std::optional<QString> browserFeatureProjectPath(const QString& prompt);
// The main SwiftUI view source of a project (the first that exists of the usual places).
QString primaryContentViewPath(const QString& dir);

} // namespace LocalIntentRouter
