/*
 * Decides by substring tests alone whether a request reads like a large build, going from phrases
 * that suffice alone to words that need a build verb beside them; the first hit ends the search.
 */
#include "services/gates/ResearchEngine.h"

#include "services/foundation/KeywordMatch.h"

namespace ResearchEngine {

// The caller must lower-case the text first, since the words here are lower case and the
// comparison minds case.
bool looksLikeAmbitiousBuildRequest(const QString& lower)
{
    using KeywordMatch::containsAny;
    // Blanks are part of "ide " and " code editor", so "video" and "guide" stay out.
    if (containsAny(lower, {"professional", "professional grade", "enterprise", "production", "full-featured",
                            "full featured", "chrome-like", "chrome like", "like chrome", "like safari", "like arc",
                            "game engine", "ide ", " code editor", "text editor", "like vscode", "like electron",
                            "multi-tab", "multitab", "web browser", "browser app", "antivirus suite", "security suite",
                            "3d engine", "render engine", "app store", "beats every"}))
        return true;
    if (containsAny(lower, {"tuner", "guitar"}))
        return true;
    // "make a browser" passes, while "open the browser" falls through.
    if (lower.contains(QLatin1String("browser")) && containsAny(lower, {"build", "create", "make"}))
        return true;
    if (containsAny(lower, {"onion", "torrent"}))
        return true;
    // "make" does not count here, so "make an engine" gives false.
    return lower.contains(QLatin1String("engine")) && containsAny(lower, {"build", "create"});
}

} // namespace ResearchEngine
