#pragma once

#include <QSet>
#include <QString>
#include <optional>

class WorkspacePath;

// Picks and checks project folder names: proposes a short PascalCase name for a new
// project from the words of a request, tells proper names from command words and
// prompt fragments, recognises the well-known sample projects by keywords, and maps a
// request to the folder it means. Pure text rules, plus plain reads of the disk where a
// function says so; callable from any thread.
namespace ProjectNameSanitizer {

// ---- naming ------------------------------------------------------------------------

// Command words in reduced form (lower-case letters and digits only); never project
// names.
const QSet<QString>& commandOnlyNames();
// Folder names that are always proper names (exact, case-sensitive).
const QSet<QString>& knownGoodNames();

// The text lower-cased with every character outside a-z and 0-9 removed: the form in
// which names and folder names are compared ("Moon-Flight Sim" -> "moonflightsim").
QString nameKey(const QString& text);

// The name reduced to a-z and 0-9 is empty, a command word, or a short "run…" or
// "launch…" word ("Run It!", "runner12", "launchpad2").
bool isCommandOnlyName(const QString& name);

// A build or create request for an Apple app (substring tests on lower-cased text).
bool looksLikeNewAppBuildRequest(const QString& lower);
// "BusinessCalculator", "BusinessCal" or "AdvancedCalculator" for a calculator request,
// else none.
std::optional<QString> calculatorFolderName(const QString& prompt);
// "MacFanControl" for a fan-control request, else none.
std::optional<QString> fanControlFolderName(const QString& prompt);
// "Bittorrent" for a torrent-client request, else none.
std::optional<QString> torrentFolderName(const QString& prompt);
// The folder name of a known sample project that the text speaks of, or none.
std::optional<QString> inferSemanticName(const QString& text);

// The request asks for a new, separate project.
bool userWantsNewProject(const QString& prompt);
// The request edits the current project (and does not ask for a new one).
bool looksLikeExistingProjectEdit(const QString& prompt);
// The whole request is only a run or launch command ("just run it", "launch the app").
bool isRunLaunchCommandPhrase(const QString& prompt);

// Up to three meaningful words of the text, capitalised and run together
// ("build a moon landing game for mac" -> "MoonLandingGame"); without such words, the
// text's ASCII letters and digits. No length limit.
QString pascalCaseSlug(const QString& text);
// A usable folder name, never empty: a sample project's name (read from the context
// when one is given, else from the raw name), else a slug of 3 to 28 characters that is
// no broken name, made from the raw name (from the context when the raw name is
// blank), else "MyApp". A context that is given but blank gives "MyApp".
QString sanitize(const QString& raw, const std::optional<QString>& promptContext = std::nullopt);
// True for a name assembled from request text: a command word, too long, holding a
// run-together prompt fragment, naming a sample project under another name, or a
// sentence run together.
bool isBrokenFolderName(const QString& name);

// A name the user gave as words (fillers and command words dropped), PascalCase, at
// most 28 ASCII letters and digits; none when nothing usable is left.
std::optional<QString> cleanExplicitName(const QString& raw);
// The name the user gave: called X, named X, app 'X', a new app X.
std::optional<QString> explicitName(const QString& prompt);
// "App", "Software", "It" and the other words that name no product.
bool isGenericProductWord(const QString& name);
// The product a request compares itself with: like X, a clone of X, an X-style app.
std::optional<QString> referenceProductName(const QString& prompt);

// The name proposed for a new-project request, and whether to ask the user first.
struct Proposal {
    QString name;
    bool needsName = false;
    std::optional<QString> question; // present exactly when needsName
    bool operator==(const Proposal&) const = default;
};
// The question posted in the chat when a name is needed.
QString nameQuestion();
Proposal propose(const QString& prompt, const QString& fallback);

// `base`, else base2, base3, … up to base98: the first that is not excluded and names
// nothing in `root`; when all are taken, base with four random hexadecimal digits.
QString uniqueFolderName(const QString& base, const QString& root, const QSet<QString>& excluding = {});

// ---- paths -------------------------------------------------------------------------
// Roots are the given projects root, normalised, else the install's Projects folder.

std::optional<QString> calculatorProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot = std::nullopt);
std::optional<QString> torrentProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot = std::nullopt);
std::optional<QString> referenceProductProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot = std::nullopt);
std::optional<QString> explicitNamedProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot = std::nullopt);
// The newest fan folder with Xcode artifacts under the root, else root/MacFanControl;
// none for other requests.
std::optional<QString> fanControlProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot = std::nullopt);
// The folder the request means, or none when it names no project.
std::optional<QString> intendedProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot = std::nullopt);
// The open folder is the project the request talks about.
bool openProjectMatchesPrompt(const QString& openPath, const QString& prompt);
// The folder that really holds the chat's locked project, else the path when it
// exists, else none.
std::optional<QString> resolveLockedSessionPath(const QString& path);
std::optional<QString> resolveLockedSessionPath(const WorkspacePath& path);
// The chat stays on its locked project for this request.
bool shouldPreserveLockedProjectPath(const std::optional<QString>& locked, const QString& prompt);
// The candidate folder corrected against the request.
std::optional<QString> reconcileProjectPath(const std::optional<QString>& candidate, const QString& prompt);

} // namespace ProjectNameSanitizer
