#include "services/generation/ProjectScaffolder.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/generation/TemplateProjectYml.h"

#include <QDir>
#include <QRegularExpression>

// The smallest Xcode project folder a model or the user can build on: an xcodegen
// description, one bootstrap source and the build script that turns it into an app.

namespace {

// Whole and atomic, so a half-written project.yml never reaches xcodegen.
bool minimalProjectWriteFile(const QString& path, const QString& text)
{
    return !Utf8File::writeAtomically(path, text).has_value();
}

} // namespace

namespace ProjectScaffolder {

bool writeMinimalFrontierProject(const QString& path, const QString& name)
{
    QString base = name;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    base = PathText::lastComponent(base);
    static const QRegularExpression notIdentifier(QStringLiteral("[^A-Za-z0-9_]"));
    const QString cleaned = QString(base).remove(notIdentifier);
    const QString target = cleaned.isEmpty() ? QStringLiteral("App") : cleaned.left(1).toUpper() + cleaned.mid(1);

    const QDir folder(path);
    QDir().mkpath(folder.filePath(QStringLiteral("Sources")));
    // Every file is attempted even after a failure, so what can be written is there.
    bool written = minimalProjectWriteFile(folder.filePath(QStringLiteral("project.yml")),
                                           TemplateProjectYml::projectYml(target, cleaned, target));
    written &= minimalProjectWriteFile(folder.filePath(QStringLiteral("Sources/_Bootstrap.swift")),
                                       QStringLiteral("import SwiftUI\n// Bootstrap file — the AI writes App.swift "
                                                      "(@main), ContentView.swift, and feature code here."));
    written &= minimalProjectWriteFile(
        folder.filePath(QStringLiteral("build.sh")),
        QStringLiteral("#!/usr/bin/env bash\nset -euo pipefail\nxcodegen generate\nxcodebuild -scheme ") + target
            + QStringLiteral(" -destination 'platform=macOS' -configuration Debug build"));
    return written;
}

} // namespace ProjectScaffolder
