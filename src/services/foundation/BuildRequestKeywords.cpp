/*
 * Sorts a request by the substrings it contains, without regard to word boundaries, so blanks
 * inside a phrase are part of the test. The security test feeds the count of feature families, and
 * that count feeds the browser combination test. The text must arrive in lower case, because the
 * direct contains() tests are case-sensitive.
 */
#include "services/foundation/BuildRequestKeywords.h"

#include "services/foundation/KeywordMatch.h"

namespace BuildRequestKeywords {

using KeywordMatch::containsAny;

bool looksLikeSecurityAntivirusKeyword(const QString& lower)
{
    // Six of the phrases are the names of widely sold consumer antivirus products.
    if (containsAny(lower, {"antivirus", "anti virus", "anti-virus", "norton", "mcafee", "malware", "virus scan",
                            "internet security", "security suite", "firewall app", "kaspersky", "bitdefender", "avast",
                            "malwarebytes", "security guard", "antivirusware"}))
        return true;
    if (lower.contains(QLatin1String("virus")) && containsAny(lower, {"scan", "protect", "app"}))
        return true;
    return KeywordMatch::containsAll(lower, {"security", "app"});
}

bool looksLikeMultiFeatureBuildRequest(const QString& lower)
{
    // Each family counts once however many of its words appear: "browser with webkit" gives 1,
    // "browser with calculator" gives 2 and passes.
    const bool families[] = {
        containsAny(lower, {"browser", "webkit"}),
        looksLikeSecurityAntivirusKeyword(lower) || containsAny(lower, {"anti-virus", "antivirus"}),
        containsAny(lower, {"calculator", " cal "}),
        lower.contains(QLatin1String("torrent")),
        containsAny(lower, {"onion", "tor "}),
        containsAny(lower, {"recorder", "microphone"}),
        KeywordMatch::containsAll(lower, {"chat", "app"}),
    };
    int named = 0;
    for (const bool family : families)
        named += family ? 1 : 0;
    return named >= 2;
}

bool looksLikeBrowserSecurityCalculatorCombo(const QString& lower)
{
    // The browser is asked for again because two other families, such as torrent and calculator,
    // also reach the count.
    return looksLikeMultiFeatureBuildRequest(lower) && lower.contains(QLatin1String("browser"));
}

bool looksLikeAmbitiousBuildRequest(const QString& lower)
{
    // Blanks are part of "ide " and " code editor", so "video" and "guide" stay out.
    if (containsAny(lower, {"professional", "professional grade", "enterprise", "production", "full-featured",
                            "full featured", "chrome-like", "chrome like", "like chrome", "like safari", "like arc",
                            "game engine", "ide ", " code editor", "text editor", "like vscode", "like electron",
                            "multi-tab", "multitab", "web browser", "browser app", "antivirus suite", "security suite",
                            "3d engine", "render engine", "app store", "beats every"}))
        return true;
    if (containsAny(lower, {"tuner", "guitar"}))
        return true;
    // A browser needs a verb beside it, unlike the topics above: "open a browser" ends up false,
    // "make a browser" true. For "engine" below, "make" is not among the verbs.
    if (lower.contains(QLatin1String("browser")) && containsAny(lower, {"build", "create", "make"}))
        return true;
    if (containsAny(lower, {"onion", "torrent"}))
        return true;
    return lower.contains(QLatin1String("engine")) && containsAny(lower, {"build", "create"});
}

} // namespace BuildRequestKeywords
