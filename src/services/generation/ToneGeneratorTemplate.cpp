/*
 * Assembles a generated macOS app as a set of paths with their texts: the project description is
 * built from the names, and the Swift sources and build script come from stored texts with the
 * names filled in.
 */
#include "services/generation/ToneGeneratorTemplate.h"

#include "services/generation/AppTemplateText.h"
#include "services/generation/ProjectScaffolderGenerators.h"
#include "services/generation/TemplateProjectYml.h"

namespace ToneGeneratorTemplate {

ProjectFileSet files(const QString& name, const QString& display)
{
    // The one struct name goes into project.yml, the file name of the app entry and the Swift
    // texts, so the three agree.
    const QString structName = ProjectScaffolder::typeName(name);
    ProjectFileSet set{{QStringLiteral("project.yml"), projectYml(structName, name, display)}};
    // Each pair is the path in the generated project, then the stored text behind it.
    set.append(AppTemplateText::files(
        {{QStringLiteral("Sources/") + structName + QStringLiteral("App.swift"), QStringLiteral("common/AppPlain.swift")},
         {QStringLiteral("Sources/Models/Waveform.swift"), QStringLiteral("tone-generator/Sources/Models/Waveform.swift")},
         {QStringLiteral("Sources/Models/AudioFilterKind.swift"),
          QStringLiteral("tone-generator/Sources/Models/AudioFilterKind.swift")},
         {QStringLiteral("Sources/Services/ToneEngine.swift"),
          QStringLiteral("tone-generator/Sources/Services/ToneEngine.swift")},
         {QStringLiteral("Sources/Views/ToneChannelView.swift"),
          QStringLiteral("tone-generator/Sources/Views/ToneChannelView.swift")},
         {QStringLiteral("Sources/ContentView.swift"), QStringLiteral("tone-generator/Sources/ContentView.swift")},
         {QStringLiteral("build.sh"), QStringLiteral("tone-generator/build.sh")}},
        AppTemplateText::swiftValues(structName, display)));
    return set;
}

QString projectYml(const QString& structName, const QString& name, const QString& display)
{
    // Without the fourth argument the shared function would fall back to its own default prefix.
    return TemplateProjectYml::projectYml(structName, name, display, QStringLiteral("com.vodozev"));
}

} // namespace ToneGeneratorTemplate
