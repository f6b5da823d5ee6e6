/*
 * Hands its own resource folder and a 320 × 520 minimum window to the builder shared with the
 * advanced calculator.
 */
#include "services/generation/BusinessCalculatorTemplate.h"

#include "services/generation/AdvancedCalculatorTemplate.h"

namespace BusinessCalculatorTemplate {

ProjectFileSet files(const QString& name, const QString& display)
{
    return AdvancedCalculatorTemplate::calculatorFiles(QStringLiteral("business-calculator"), 320, 520, name, display);
}

} // namespace BusinessCalculatorTemplate
