/*
 * Turns one chat message into either a create request or a reference to another known project,
 * using keyword tests, regular expressions and name lookups. parseCreateProject filters by wording
 * first, then checks the proposed name and looks at the target folder on disk.
 * detectReferencedProject calls it first and gives up if it yields a request. It then tries its
 * sources in turn, from an explicit phrase to the bare mention of a name, and stops at the first
 * that gives a folder other than the current project. A ChatDirectory must be registered before
 * detection runs.
 */
#include "services/understanding/ProjectChatRouter.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ChatDirectory.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/IntentLexicon.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectTaskResolver.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectChatRouter {

namespace {

// Tried in this order, each capturing the project name lazily up to the first closing phrase. For
// "in the notes app there is a bug" the first pattern skips "the", stops at " there " and captures
// "notes app"; cleanReferenceQuery then cuts it to "notes".
const char* const kReferencePatterns[] = {
    R"((?i)(?:hey\s*,?\s*)?(?:in|for|on)\s+(?:the\s+)?(?:project\s+)?(.+?)(?:\s*,|\s+i\s+(?:find|found|see|want|need|noticed)|\s+there\s+|\s+there'?s|\s+(?:this\s+)?mistake|\s+bug|\s+wrong|\s+fix|\s+change|\s*$))",
    R"((?i)(?:work\s+on|switch\s+to|open|go\s+back\s+to|back\s+to|continue\s+on)\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*$|\s+and|\s+,))",
    R"((?i)(?:about|regarding)\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*,|\s+i\s+))",
    R"((?i)(?:fix|change|update|debug|run|build)\s+(?:the\s+)?(?:calculator|browser|app|game|recorder|project)?\s*(?:in|on)\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*$|\s+,))",
    R"((?i)(?:fix|change|update)\s+(?:something\s+)?(?:in|on)\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*$|\s+,))",
};

bool wordIn(const QString& lower, const char* word) { return LocalIntentRouter::containsWord(lower, QLatin1String(word)); }

QString referenceKey(const QString& text) { return ProjectNameSanitizer::nameKey(text); }

QString cleanReferenceQuery(const QString& query)
{
    return LocalIntentRouter::withoutQuerySuffixes(query, {" project", " app", " please", " now"});
}

// The first capture that still has two characters after cleaning wins, even if no project bears
// that name; later patterns are not tried for it. The nickname table is consulted only when no
// pattern gives a usable query.
std::optional<QString> extractReferenceQuery(const QString& prompt)
{
    for (const char* pattern : kReferencePatterns) {
        const auto captured = LocalIntentRouter::firstMatch(QString::fromUtf8(pattern), prompt);
        if (!captured)
            continue;
        const QString query = cleanReferenceQuery(*captured);
        if (Text::length(query) >= 2)
            return query;
    }
    return nicknameSearchFor(prompt.toLower());
}

// Scores every known project against the query and returns the best path. An equal key gives 100,
// a key contained in the other 60 for a chat group and 55 for a registry project, and a plain
// match in the display name 45. With the query key "calc", a group keyed "calculator" scores 60,
// but a registry project keyed "calc" still overtakes it with 100.
std::optional<QString> findInKnownProjects(const QString& query)
{
    const QString q = referenceKey(query);
    // Keys of one or two characters, and empty ones, would be contained in far too many names, so
    // they match nothing.
    if (q.size() < 3)
        return std::nullopt;
    std::optional<QString> best;
    int bestScore = 0;
    auto offer = [&](const QString& path, int score) {
        // Strictly greater, so on a tie the earlier offer stays; chat groups are offered before
        // registry projects.
        if (score > bestScore) {
            best = path;
            bestScore = score;
        }
    };
    for (const ChatDirectory::Folder& group : ChatDirectory::registered()->projectGroups()) {
        if (group.projectPath.isEmpty())
            continue;
        const QString n = referenceKey(group.displayName);
        if (n == q)
            offer(group.projectPath, 100);
        else if (!n.isEmpty() && (n.contains(q) || q.contains(n)))
            offer(group.projectPath, 60);
        else if (group.displayName.toLower().contains(query.toLower()))
            offer(group.projectPath, 45);
    }
    for (const ScaffoldedProject& project : ProjectRegistry::shared().projects()) {
        const QString n = referenceKey(project.name);
        if (n == q)
            offer(project.path, 100);
        else if (!n.isEmpty() && (n.contains(q) || q.contains(n)))
            offer(project.path, 55);
    }
    return best;
}

// Looks the query up through findProject and falls back to the scored search only when that finds
// nothing. The result is compared with current as plain text, so the caller must pass current
// normalised by the same ChatDirectory. Naming the current project gives none.
std::optional<Reference> resolveReference(const QString& query, const QString& current)
{
    auto path = LocalIntentRouter::findProject(query);
    if (!path)
        path = findInKnownProjects(query);
    if (!path)
        return std::nullopt;
    const QString p = ChatDirectory::registered()->normalizedProject(*path);
    if (p.isEmpty() || p == current)
        return std::nullopt;
    return Reference{p, PathText::lastComponent(p), query};
}

// A folder the chat may move to: inside the workspace and outside the protected master
// copy; the studio's own source where that is meant. Empty when refused.
QString screenedPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QString n = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // Recognised studio source is returned before the refusal test below, so that test cannot turn
    // it away.
    if (DuziveInstallLayout::isValidStudioSource(n))
        return n;
    const QString m = WorkspaceBoundaryGuard::normalizeWorkspacePath(n);
    if (!m.isEmpty() && (SandboxManager::isProtectedMasterPath(m) || WorkspaceBoundaryGuard::isOutsideWorkspace(m)))
        return QString();
    const QString plain = DuziveInstallLayout::plainPath(n);
    if (PathText::lastComponent(plain).toLower() == QLatin1String("virovedaruzaz")
        && !DuziveInstallLayout::isValidStudioSource(plain))
        return DuziveInstallLayout::resolveStudioSourcePath(n);
    return n;
}

// False for a missing path, a plain file or an empty folder. Hidden and system entries count, so a
// folder holding nothing but a hidden one is in use; "." and ".." are left out because they would
// make every folder look filled.
bool folderListsSomething(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid. Order
// matters to callers that take the first hit. Several pairs may lead to one search text, as the
// two for "bittorrent" do.
const QList<NicknamePair>& nicknameSearchPairs()
{
    static const QList<NicknamePair> pairs{
        {{"tone gen", "tone generator", "tonegen", "tomne gen", "tomne generator"}, "tone generator"},
        {{"business calculator", "business cal", "businesscalc"}, "business calculator"},
        {{"bittorrent", "bit torrent", "torrent client", "torrent app"}, "bittorrent"},
        {{"all features", "allfeaturesliek", "all features liek"}, "bittorrent"},
        {{"advanced calculator", "scientific calculator"}, "advanced calculator"},
        {{"sound record", "sound recorder", "soundrec", "voice recorder", "voicerec"}, "voice recorder"},
        {{"duzive", "duzive app", "duzive studio"}, "duzive"},
        {{"my orbitel", "orbitel app"}, "orbitel"},
        {{"servo test", "servo sketch"}, "servo"},
    };
    return pairs;
}

std::optional<QString> nicknameSearchFor(const QString& lower)
{
    for (const NicknamePair& pair : nicknameSearchPairs()) {
        for (const QString& term : pair.terms) {
            if (lower.contains(term))
                return pair.search;
        }
    }
    return std::nullopt;
}

// Works by elimination: phrases that rule a creation out, then evidence for one, then the name and
// the folder. Each failed stage returns none, which also lets detectReferencedProject go on to
// read the message as a reference.
std::optional<CreateRequest> parseCreateProject(const QString& prompt)
{
    const QString lower = prompt.toLower();
    const bool makeSure = lower.contains(QLatin1String("make sure"));
    // These refusals come before any creation keyword is weighed, so "create a project and verify
    // it" is no create request.
    if (LocalIntentRouter::looksLikeRunOnlyIntentPublic(lower) || ProjectNameSanitizer::isRunLaunchCommandPhrase(prompt)
        || LocalIntentRouter::looksLikeCasualChat(lower)
        || KeywordMatch::containsAny(lower, {"make sure", "test the", "verify", "play button", "does it work", "where did"}))
        return std::nullopt;
    // Thinking aloud about an idea is not an order to build it, unless the message also states an
    // explicit wish to create.
    if (KeywordMatch::containsAny(lower, {"what if", "brainstorm", "your opinion", "what do you think", "help me think",
                                          "lets discuss", "let's discuss"})
        && !IntentLexicon::containsExplicitCreateIntent(lower))
        return std::nullopt;

    const bool kindTerm = KeywordMatch::containsAny(lower, {"sketch", "website", "site", "server", "arduino", "html"});
    const bool makeWord = wordIn(lower, "make") && !makeSure;
    const bool createVerb = wordIn(lower, "create") || makeWord || wordIn(lower, "scaffold") || wordIn(lower, "new")
                            || wordIn(lower, "build");
    const bool voiceRecorder = KeywordMatch::containsAny(lower, {"voice recorder", "voice recording", "sound recorder",
                                                                 "sound recording"})
                               || ((lower.contains(QLatin1String("voice")) || lower.contains(QLatin1String("sound")))
                                   && lower.contains(QLatin1String("rec")));
    // Phrases such as "the app" point at an app that already exists, so the bare word "app" then
    // no longer counts as a thing to create. "create a button in the app" has "create" and "app"
    // but fails here, and no other test accepts it. The word "project" is not held to this.
    const bool noAppReference = !KeywordMatch::containsAny(lower, {"full app", "the app", "this app", "in the app", "in app"});
    const bool explicitNew = KeywordMatch::containsAny(lower, {"new app", "new project", "create app", "create project",
                                                               "scaffold project", "scaffold app"});
    const bool createProjectApp = lower.contains(QLatin1String("create"))
                                  && (lower.contains(QLatin1String("project"))
                                      || (lower.contains(QLatin1String("app")) && noAppReference));
    const bool makeRequest = makeWord
                             && (explicitNew || createProjectApp
                                 || KeywordMatch::containsAny(lower, {"make a project", "make an app", "make a game",
                                                                      "called", "named"}));
    const bool namedRequest = (wordIn(lower, "create") || makeWord)
                              && KeywordMatch::containsAny(lower, {"called", "named"});
    bool buildRequest = false;
    // A message that quotes the build tool's own name is about running that tool, so it does not
    // count as a wish for a new project.
    if (wordIn(lower, "build") && !lower.contains(ProjectTools::buildProject)) {
        buildRequest = lower.contains(QLatin1String("xcode")) || lower.contains(QLatin1String("swift")) || explicitNew
                       || createProjectApp || voiceRecorder || (lower.contains(QLatin1String("app")) && noAppReference);
    }
    // One arm is enough. "make a website" passes through the kind and verb pair: "website" sets
    // kindTerm and "make" sets createVerb, though neither "project" nor "app" occurs.
    const bool accepted = lower.contains(QLatin1String("new project")) || explicitNew || createProjectApp
                          || (lower.contains(QLatin1String("scaffold"))
                              && KeywordMatch::containsAny(lower, {"project", "app"}))
                          || makeRequest || namedRequest || (kindTerm && createVerb) || buildRequest
                          || (voiceRecorder && (wordIn(lower, "build") || wordIn(lower, "create") || makeWord));
    if (!accepted)
        return std::nullopt;
    // Overrides the acceptance above: a message about testing or checking that also speaks of a
    // project or an existing app is taken as work on what is there.
    if (KeywordMatch::containsAny(lower, {"test", "verify", "check"})
        && KeywordMatch::containsAny(lower, {"play button", "full app", "the app", "open app", "in the app", "project"}))
        return std::nullopt;

    const QString name = ProjectNameSanitizer::propose(prompt, QStringLiteral("MyProject")).name;
    if (Text::length(name) <= 1 || ProjectNameSanitizer::isBrokenFolderName(name))
        return std::nullopt;
    const QString root = LocalIntentRouter::scaffoldRoot(prompt);
    // A folder of that name with content in it means the project exists, so the message is no
    // create request; a missing or empty folder is free to use. Wording such as "create another"
    // skips the check, so the returned name and root may then point at a folder already in use.
    if (!ProjectTaskResolver::looksLikeForceNewScaffold(lower)) {
        const QString target = PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(root), name);
        if (folderListsSomething(target))
            return std::nullopt;
    }
    // The root goes back as scaffoldRoot gave it; the normalised form served only the folder
    // check.
    return CreateRequest{name, LocalIntentRouter::inferScaffoldType(prompt), root};
}

std::optional<Reference> detectReferencedProject(const QString& prompt, const std::optional<QString>& currentPath)
{
    // Must come first: a create request also contains names, and the looser searches below could
    // take one for an existing project.
    if (parseCreateProject(prompt))
        return std::nullopt;
    const QString current = ChatDirectory::registered()->normalizedProject(currentPath.value_or(QString()));
    // A phrase that resolves to nothing, or to the current project, does not end the search; the
    // sources below still get their turn.
    if (const auto query = extractReferenceQuery(prompt)) {
        if (auto reference = resolveReference(*query, current))
            return reference;
    }
    // Gives the screened folder, or an empty string when there is no candidate, the screening
    // refuses it or it is the current project. The loops below read the empty string as "keep
    // looking".
    auto taken = [&current](const std::optional<QString>& candidate) -> QString {
        const QString screened = candidate ? screenedPath(*candidate) : QString();
        return !screened.isEmpty() && screened != current ? screened : QString();
    };
    const QString lower = prompt.toLower();
    // Looks for each pair's search text rather than its terms. This still finds a project whose
    // name occurs in the message when a pattern captured some other phrase that led nowhere.
    for (const NicknamePair& pair : nicknameSearchPairs()) {
        if (!lower.contains(pair.search))
            continue;
        auto candidate = LocalIntentRouter::findProject(pair.search);
        if (!candidate)
            candidate = findInKnownProjects(pair.search);
        if (const QString path = taken(candidate); !path.isEmpty())
            return Reference{path, PathText::lastComponent(path), pair.search};
    }
    // The whole message serves as the search text here, so only its first 40 characters are kept
    // as the query.
    if (const auto found = LocalIntentRouter::findProject(prompt)) {
        const QString p = ChatDirectory::registered()->normalizedProject(*found);
        if (!p.isEmpty() && p != current)
            return Reference{p, PathText::lastComponent(p), Text::prefix(prompt, 40)};
    }
    // Weakest evidence: a group's name or key occurring anywhere in the message. Names need three
    // characters and keys four, to keep short ones from matching by chance. The query reported is
    // whichever of the two matched.
    const QString messageKey = referenceKey(prompt);
    for (const ChatDirectory::Folder& group : ChatDirectory::registered()->projectGroups()) {
        if (group.projectPath.isEmpty())
            continue;
        const QString name = group.displayName.toLower();
        if (Text::length(name) >= 3 && lower.contains(name)) {
            if (const QString path = taken(group.projectPath); !path.isEmpty())
                return Reference{path, group.displayName, name};
        }
        const QString key = referenceKey(group.displayName);
        if (key.size() >= 4 && messageKey.contains(key)) {
            if (const QString path = taken(group.projectPath); !path.isEmpty())
                return Reference{path, group.displayName, key};
        }
    }
    // Registry projects come after the chat groups, so a project known to both is reported under
    // its group's display name.
    for (const ScaffoldedProject& project : ProjectRegistry::shared().projects()) {
        const QString name = project.name.toLower();
        if (Text::length(name) < 3 || !lower.contains(name))
            continue;
        if (const QString path = taken(project.path); !path.isEmpty())
            return Reference{path, project.name, name};
    }
    return std::nullopt;
}

} // namespace ProjectChatRouter
