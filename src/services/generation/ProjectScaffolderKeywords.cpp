// The keyword tests that pick a template family for a request.
#include "services/generation/ProjectScaffolder.h"

#include "services/foundation/KeywordMatch.h"

namespace ProjectScaffolder {

using KeywordMatch::containsAny;

// Expects lower-cased text, as the plain `contains` test below is case-sensitive. The tests run
// from fixed phrases to looser word pairs.
bool looksLikeSecurityAntivirusKeyword(const QString& lower)
{
    // Six of the phrases are the names of widely sold consumer antivirus products.
    if (containsAny(lower, {"antivirus", "anti virus", "anti-virus", "norton", "mcafee", "malware", "virus scan",
                            "internet security", "security suite", "firewall app", "kaspersky", "bitdefender", "avast",
                            "malwarebytes", "security guard", "antivirusware"}))
        return true;
    // Catches the words apart or in another order, such as "scan my files for a virus".
    if (lower.contains(QLatin1String("virus")) && containsAny(lower, {"scan", "protect", "app"}))
        return true;
    return KeywordMatch::containsAll(lower, {"security", "app"});
}

bool looksLikeMultiFeatureBuildRequest(const QString& lower)
{
    // One entry per feature family, so several words of the same family count once.
    const bool families[] = {
        containsAny(lower, {"browser", "webkit"}),
        looksLikeSecurityAntivirusKeyword(lower) || containsAny(lower, {"anti-virus", "antivirus"}),
        containsAny(lower, {"calculator", " cal "}),
        lower.contains(QLatin1String("torrent")),
        containsAny(lower, {"onion", "tor "}),
        containsAny(lower, {"recorder", "microphone"}),
        KeywordMatch::containsAll(lower, {"chat", "app"}),
    };
    // "browser with a torrent client" names two families and passes; "webkit browser" names one
    // and does not.
    int named = 0;
    for (const bool family : families)
        named += family ? 1 : 0;
    return named >= 2;
}

// Any second family will do beside the browser, not just security or calculator. The word
// "browser" itself is required: "webkit" counts as that family above but fails here.
bool looksLikeBrowserSecurityCalculatorCombo(const QString& lower)
{
    return looksLikeMultiFeatureBuildRequest(lower) && lower.contains(QLatin1String("browser"));
}

} // namespace ProjectScaffolder
