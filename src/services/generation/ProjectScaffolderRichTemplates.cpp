// Which rich app template a new or shell Apple project gets, by its folder name or by
// the words of its request.

#include "services/foundation/KeywordMatch.h"
#include "services/generation/AdvancedCalculatorTemplate.h"
#include "services/generation/BitTorrentTemplate.h"
#include "services/generation/BusinessCalculatorTemplate.h"
#include "services/generation/MoonFlightSimulatorTemplate.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/generation/ProjectScaffolderGenerators.h"
#include "services/generation/ToneGeneratorTemplate.h"

#include <QRegularExpression>

namespace ProjectScaffolder {

// Chooses a template in two ways: richTemplateFiles judges the folder name alone, squeezed to
// letters and digits, while richTemplateFromKeywords searches folder name, title and request
// together as spaced text. Both go through their tests in order, the first match wins, and nullopt
// leaves the decision to the caller. A missing title is normally replaced by the template's own.
std::optional<ProjectFileSet> richTemplateFiles(const QString& slug, const QString& display)
{
    static const QRegularExpression notKey(QStringLiteral("[^a-z0-9]"));
    // Separators and case drop out, so "Moon-Flight_2" becomes "moonflight2" and still matches.
    const QString key = slug.toLower().remove(notKey);
    // With slug "MoonFlight", an empty display or "MoonFlight" shows "Moon Flight Simulator",
    // while "Lunar" is kept.
    const QString given = display.isEmpty() ? slug : display;
    // A display that only repeats the folder name is no real name: the template's own is shown.
    const bool noRealDisplay = given == slug;
    const auto shown = [&](const char* fallback) { return noRealDisplay ? QString::fromUtf8(fallback) : given; };

    if (key.contains(QLatin1String("moonflight")) || KeywordMatch::containsAll(key, {"moon", "simulator"}))
        return MoonFlightSimulatorTemplate::files(slug, shown("Moon Flight Simulator"));
    if (key.contains(QLatin1String("advancedcalc")))
        return AdvancedCalculatorTemplate::files(slug, shown("Advanced Calculator"));
    // The short form must match in full, otherwise "businesscalendar" would be taken for a
    // calculator.
    if (key.contains(QLatin1String("businesscalculator")) || key == QLatin1String("businesscal"))
        return BusinessCalculatorTemplate::files(slug, shown("Business Calculator"));
    if (key.contains(QLatin1String("bittorrent")) || KeywordMatch::containsAll(key, {"torrent", "client"}))
        return BitTorrentTemplate::files(slug, shown("BitTorrent"));
    if (KeywordMatch::containsAny(key, {"frpserver", "frpsetup"}))
        return frpServerSetupApp(slug, shown("FRP Server Setup"));
    if (KeywordMatch::containsAll(key, {"tone", "generator"})) {
        // The tone generator shows the folder name rather than a default of its own.
        const QString toneName = !display.isEmpty() ? display
                                 : !slug.isEmpty()  ? slug
                                                    : QStringLiteral("Dual Tone Generator");
        return ToneGeneratorTemplate::files(slug, toneName);
    }
    return std::nullopt;
}

std::optional<ProjectFileSet> richTemplateFromKeywords(const QString& slug, const QString& display,
                                                       const QString& promptContext)
{
    static const QRegularExpression notWord(QStringLiteral("[^a-z0-9 ]"));
    // Lower-casing comes first, since the pattern would blank out capitals. Punctuation turns into
    // a space instead of vanishing, so "moon-flight" stays two words.
    const QString text
        = (slug + QLatin1Char(' ') + display + QLatin1Char(' ') + promptContext).toLower().replace(notWord, QStringLiteral(" "));
    // Only an empty display falls back here; one that repeats the slug is kept, unlike in
    // richTemplateFiles.
    const auto shown = [&](const char* fallback) { return display.isEmpty() ? QString::fromUtf8(fallback) : display; };

    if (text.contains(QLatin1String("moon")) && KeywordMatch::containsAny(text, {"flight", "simulator"}))
        return MoonFlightSimulatorTemplate::files(slug, shown("Moon Flight Simulator"));
    if (KeywordMatch::containsAll(text, {"tone", "gen"}))
        return ToneGeneratorTemplate::files(slug, shown("Tone Generator"));
    // The word calculator alone is not enough: it needs "business" or one of the three hints
    // beside it, so a plain calculator request finds no template here.
    if (KeywordMatch::containsAll(text, {"business", "calculator"})
        || (text.contains(QLatin1String("calculator"))
            && KeywordMatch::containsAny(text, {"texas", "bussiness", "90"})))
        return BusinessCalculatorTemplate::files(slug, shown("Business Calculator"));
    if (text.contains(QLatin1String("frp")) && KeywordMatch::containsAny(text, {"server", "tunnel"}))
        return frpServerSetupApp(slug, shown("FRP Server Setup"));
    if (KeywordMatch::containsAny(text, {"torrent", "allfeaturesliek", "all features"}))
        return BitTorrentTemplate::files(slug, shown("BitTorrent"));
    return std::nullopt;
}

} // namespace ProjectScaffolder
