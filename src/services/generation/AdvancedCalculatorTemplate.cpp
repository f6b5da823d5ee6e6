/*
 * Puts together the file set of a calculator app from stored texts. The public entry fixes the
 * resource folder and the minimum window size, and the shared builder adds the store values and
 * the list of sources before AppTemplateText fills and collects them.
 */
#include "services/generation/AdvancedCalculatorTemplate.h"

#include "services/generation/AppTemplateText.h"

namespace AdvancedCalculatorTemplate {

ProjectFileSet files(const QString& name, const QString& display)
{
    return calculatorFiles(QStringLiteral("advanced-calculator"), 360, 520, name, display);
}

ProjectFileSet calculatorFiles(const QString& folder, int minWidth, int minHeight, const QString& name,
                               const QString& display)
{
    // The entry state and keys and the settling of an operation are the same in both engines.
    AppTemplateText::Values values = AppTemplateText::storeApp(QStringLiteral("CalculatorEngine"),
                                                               QStringLiteral("engine"), minWidth, minHeight);
    // Filling is a single pass, so a placeholder inside this inserted text would reach the
    // generated file unreplaced.
    values.append({QStringLiteral("__CALCULATOR_ENTRY__"),
                   AppTemplateText::read(QStringLiteral("common/CalculatorEntry.swift"))});
    // The empty third field leaves out the read-me, which gives eight files: project.yml,
    // build.sh, the app file and the five sources.
    return AppTemplateText::files({folder,
                                   QStringLiteral("common/build-release.sh"),
                                   QString(),
                                   QStringLiteral("common/AppWithStore.swift"),
                                   {QStringLiteral("Sources/Models/CalculatorMode.swift"),
                                    QStringLiteral("Sources/Models/HistoryEntry.swift"),
                                    QStringLiteral("Sources/Services/CalculatorEngine.swift"),
                                    QStringLiteral("Sources/Views/KeypadView.swift"),
                                    QStringLiteral("Sources/ContentView.swift")},
                                   values},
                                  name, display);
}

} // namespace AdvancedCalculatorTemplate
