#pragma once

#include <QString>

// The xcodegen description shared by the macOS app templates: one macOS 14 application
// target named `structName` built from "Sources", its scheme, the bundle identifier
// `bundlePrefix` + "." + `name` lower-cased and the product name `display`. No final
// line feed.
namespace TemplateProjectYml {

QString projectYml(const QString& structName, const QString& name, const QString& display,
                   const QString& bundlePrefix = QStringLiteral("com.duzive"));

} // namespace TemplateProjectYml
