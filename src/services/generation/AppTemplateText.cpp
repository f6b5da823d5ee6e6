/*
 * Turns stored template texts into the files of a generated project. Everything goes through
 * read(), which loads one resource and fills its placeholders; the files() overloads call it once
 * per output file. The layout overload first derives the struct name, joins the shared Swift
 * values with the template's own, and then adds the files in a fixed order.
 */
#include "services/generation/AppTemplateText.h"

#include "services/generation/ProjectScaffolderGenerators.h"
#include "services/generation/TemplateProjectYml.h"

#include <QFile>
#include <QRegularExpression>
#include <mutex>

// Resources of a static library are registered by hand; outside any namespace, as the
// registration macro requires.
static void registerAppTemplateResources()
{
    Q_INIT_RESOURCE(AppTemplates);
}

namespace AppTemplateText {

QString read(const QString& resource, const Values& values)
{
    // The flag makes the registration run once, before the first open, even when several threads
    // read templates at the same time.
    static std::once_flag registered;
    std::call_once(registered, registerAppTemplateResources);
    QFile file(QStringLiteral(":/app-templates/") + resource);
    // A wrong resource name shows up as an empty file in the set, because files() adds the text
    // without checking it.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    // Without this return the pattern below would be empty, and an empty pattern matches at every
    // position.
    if (values.isEmpty())
        return text;

    QStringList markers;
    for (const auto& [marker, value] : values)
        markers.append(QRegularExpression::escape(marker));
    // Alternatives are tried from left to right, so a marker that is the beginning of another one
    // must come after it in the list.
    const QRegularExpression any(markers.join(QLatin1Char('|')));
    QString filled;
    filled.reserve(text.size());
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = any.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // With "struct __STRUCT__App" and the value "Foo", the match spans 7 to 17: "struct " is
        // copied, "Foo" is added, and the tail from 17 completes "struct FooApp".
        filled.append(QStringView(text).mid(at, match.capturedStart() - at));
        // The first pair with this marker wins when a marker is listed twice.
        for (const auto& [marker, value] : values) {
            if (match.capturedView() == marker) {
                filled.append(value);
                break;
            }
        }
        at = match.capturedEnd();
    }
    filled.append(QStringView(text).mid(at));
    return filled;
}

Values swiftValues(const QString& structName, const QString& display)
{
    return {{QStringLiteral("__STRUCT__"), structName},
            {QStringLiteral("__DISPLAY_NAME__"), escapedForDoubleQuotes(display)},
            {QStringLiteral("__DISPLAY__"), display}};
}

ProjectFileSet files(const QList<std::pair<QString, QString>>& entries, const Values& values)
{
    ProjectFileSet set;
    set.reserve(entries.size());
    for (const auto& [path, resource] : entries)
        set.append({path, read(resource, values)});
    return set;
}

QString readme(const QString& display, const QString& description)
{
    return read(QStringLiteral("common/README.md"),
                {{QStringLiteral("__DISPLAY__"), display}, {QStringLiteral("__DESCRIPTION__"), description}});
}

ProjectFileSet files(const Layout& layout, const QString& name, const QString& display)
{
    const QString structName = ProjectScaffolder::typeName(name);
    // The Swift values stand first, so a layout cannot override "__STRUCT__" or the display names.
    const Values values = swiftValues(structName, display) + layout.values;
    ProjectFileSet set{{QStringLiteral("project.yml"), TemplateProjectYml::projectYml(structName, name, display)},
                       {QStringLiteral("build.sh"), read(layout.buildScript, values)}};
    if (!layout.readmeDescription.isEmpty())
        set.append({QStringLiteral("README.md"), readme(display, layout.readmeDescription)});
    set.append({QStringLiteral("Sources/") + structName + QStringLiteral("App.swift"), read(layout.appFile, values)});
    // Each source path serves twice, as the resource path below the layout's folder and as the
    // output path.
    for (const QString& source : layout.sources)
        set.append({source, read(layout.folder + QLatin1Char('/') + source, values)});
    return set;
}

Values storeApp(const QString& storeType, const QString& storeVariable, int minWidth, int minHeight)
{
    return {{QStringLiteral("__STORE_TYPE__"), storeType},
            {QStringLiteral("__STORE_VAR__"), storeVariable},
            {QStringLiteral("__MIN_WIDTH__"), QString::number(minWidth)},
            {QStringLiteral("__MIN_HEIGHT__"), QString::number(minHeight)}};
}

} // namespace AppTemplateText
