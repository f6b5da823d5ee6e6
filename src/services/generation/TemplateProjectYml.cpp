#include "services/generation/TemplateProjectYml.h"

#include <QStringList>

namespace TemplateProjectYml {

QString projectYml(const QString& structName, const QString& name, const QString& display, const QString& bundlePrefix)
{
    const QStringList lines{
        QStringLiteral("name: ") + structName,
        QStringLiteral("options:"),
        QStringLiteral("  bundleIdPrefix: ") + bundlePrefix,
        QStringLiteral("  deploymentTarget:"),
        QStringLiteral("    macOS: \"14.0\""),
        QStringLiteral("targets:"),
        QStringLiteral("  ") + structName + QLatin1Char(':'),
        QStringLiteral("    type: application"),
        QStringLiteral("    platform: macOS"),
        QStringLiteral("    sources:"),
        QStringLiteral("      - path: Sources"),
        QStringLiteral("    settings:"),
        QStringLiteral("      base:"),
        QStringLiteral("        PRODUCT_BUNDLE_IDENTIFIER: ") + bundlePrefix + QLatin1Char('.') + name.toLower(),
        QStringLiteral("        PRODUCT_NAME: ") + display,
        QStringLiteral("        GENERATE_INFOPLIST_FILE: YES"),
        QStringLiteral("        SWIFT_VERSION: \"5.9\""),
        QStringLiteral("schemes:"),
        QStringLiteral("  ") + structName + QLatin1Char(':'),
        QStringLiteral("    build:"),
        QStringLiteral("      targets:"),
        QStringLiteral("        ") + structName + QStringLiteral(": all"),
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace TemplateProjectYml
