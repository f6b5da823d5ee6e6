#include "services/engine/live/ToolCallWording.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>

namespace {

// The argument under `key` when it is text.
std::optional<QString> presentationText(const QJsonObject& args, const char* key)
{
    const QJsonValue value = args.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The last component of the normalised "path", or "file" without one.
QString presentationFileName(const QJsonObject& args)
{
    const std::optional<QString> path = ToolCallWording::pathArgument(args);
    return path ? PathText::lastComponent(*path) : QStringLiteral("file");
}

QString presentationNameAsWords(const QString& name)
{
    QString spaced = name;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    return Text::capitalized(spaced);
}

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

namespace ToolCallWording {

std::optional<QString> pathArgument(const QJsonObject& args)
{
    const std::optional<QString> path = presentationText(args, "path");
    if (!path)
        return std::nullopt;
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
}

QString activityIcon(const QString& name)
{
    static const QHash<QString, QString> icons = [] {
        QHash<QString, QString> table;
        const auto add = [&table](std::initializer_list<const char*> names, const char* icon) {
            for (const char* n : names)
                table.insert(QString::fromLatin1(n), QString::fromLatin1(icon));
        };
        add({"generate_image"}, "photo.artframe");
        add({"generate_video", "create_story_video"}, "film");
        add({"generate_3d"}, "cube.transparent");
        add({"run_terminal", "ssh_run"}, "terminal");
        add({"write_file", "edit_file"}, "pencil");
        add({"read_file"}, "doc.text");
        add({"create_directory"}, "folder.badge.plus");
        add({"open_xcode", "open_item", "open_path"}, "arrow.up.forward.app");
        add({"launch_mac_app"}, "play.circle.fill");
        add({"generate_project_pdf", "generate_stl", "mars_mission_plan"}, "doc.richtext");
        add({"scan_network", "probe_device", "http_device"}, "wifi");
        add({"serial_write", "serial_read", "list_serial_ports"}, "cable.connector");
        add({"browser_navigate", "browser_open", "browser_snapshot", "browser_click", "browser_fill",
             "browser_inspect", "browser_audit", "browser_query", "browser_measure", "browser_fix_suggest"},
            "globe");
        return table;
    }();
    return icons.value(name, QStringLiteral("wrench"));
}

QString derozuStyleLine(const QString& name, const QJsonObject& args)
{
    const auto label = [&args] { return tracePathLabel(presentationText(args, "path")); };
    const auto inLabel = [&label] {
        const QString l = label();
        return l.isEmpty() ? QString() : QStringLiteral(" in ") + l;
    };
    const bool scp = presentationText(args, "command").value_or(QString()).contains(QLatin1String("scp"));
    if (name == QLatin1String("read_file"))
        return QStringLiteral("Reading ") + label();
    if (name == QLatin1String("write_file"))
        return QStringLiteral("Wrote ") + label();
    if (name == QLatin1String("edit_file"))
        return QStringLiteral("Edited ") + label();
    if (name == QLatin1String("search_files"))
        return QStringLiteral("Grepped \"") + presentationText(args, "query").value_or(QStringLiteral("…"))
            + QStringLiteral("\"") + inLabel();
    if (name == QLatin1String("glob_files"))
        return QStringLiteral("Searched ") + presentationText(args, "pattern").value_or(QStringLiteral("files"))
            + inLabel();
    if (name == QLatin1String("run_terminal"))
        return scp ? QStringLiteral("Ran scp") : QStringLiteral("Ran terminal");
    if (name == QLatin1String("ssh_run"))
        return scp ? QStringLiteral("Ran scp") : QStringLiteral("Ran SSH");
    if (name == QLatin1String("list_directory"))
        return QStringLiteral("Listed ") + presentationFileName(args);
    if (name == QLatin1String("create_directory"))
        return QStringLiteral("Created ") + presentationFileName(args);
    if (name == QLatin1String("delete_path"))
        return QStringLiteral("Deleted ") + presentationFileName(args);
    if (isOneOf(name, {"open_xcode", "open_item"}))
        return QStringLiteral("Opened ") + presentationFileName(args);
    if (name == QLatin1String("launch_mac_app"))
        return QStringLiteral("Launched ") + presentationFileName(args);
    if (name == QLatin1String("browser_navigate"))
        return QStringLiteral("Navigated ") + Text::prefix(presentationText(args, "url").value_or(QStringLiteral("page")), 48);
    if (name == QLatin1String("browser_snapshot"))
        return QStringLiteral("Snapshotted page");
    if (name == QLatin1String("browser_click"))
        return QStringLiteral("Clicked ")
            + presentationText(args, "text").value_or(
                presentationText(args, "selector").value_or(QStringLiteral("element")));
    if (name == QLatin1String("browser_fill"))
        return QStringLiteral("Filled form field");
    if (name == QLatin1String("browser_audit"))
        return QStringLiteral("Audited page");
    return presentationNameAsWords(name);
}

QString humanSummary(const QString& name, const QJsonObject& args)
{
    const std::optional<QString> path = pathArgument(args);
    if (isOneOf(name, {"write_file", "edit_file", "read_file", "create_directory", "delete_path"}))
        return path.value_or(name);
    if (isOneOf(name, {"open_xcode", "open_item", "open_path"})) {
        if (path)
            return *path;
        if (const std::optional<QString> query = presentationText(args, "query"))
            return QStringLiteral("find ") + *query;
        return QStringLiteral("open");
    }
    if (name == QLatin1String("launch_mac_app"))
        return path.value_or(QStringLiteral("built app"));
    if (isOneOf(name, {"run_terminal", "ssh_run"})) {
        const std::optional<QString> command = presentationText(args, "command");
        return command ? Text::prefix(*command, 60) : name;
    }
    if (isOneOf(name, {"browser_navigate", "browser_open"}))
        return presentationText(args, "url").value_or(QStringLiteral("navigate"));
    if (name == QLatin1String("browser_click")) {
        if (const std::optional<QString> text = presentationText(args, "text"))
            return QStringLiteral("click ") + *text;
        return presentationText(args, "selector").value_or(QStringLiteral("click"));
    }
    if (name == QLatin1String("browser_fill"))
        return QStringLiteral("fill ") + presentationText(args, "selector").value_or(QStringLiteral("input"));
    return name;
}

QString toolArgsSummary(const QString& name, const QJsonObject& args)
{
    if (isOneOf(name, {"run_terminal", "ssh_run"})) {
        const std::optional<QString> command = presentationText(args, "command");
        return command ? QStringLiteral("cmd: ") + Text::prefix(*command, 120) : QString();
    }
    if (isOneOf(name, {"read_file", "write_file", "edit_file", "list_directory", "create_directory", "delete_path",
                       "analyze_image", "read_image", "vision_analyze"}))
        return pathArgument(args).value_or(QString());
    if (name == QLatin1String("search_files")) {
        const std::optional<QString> query = presentationText(args, "query");
        return query ? QStringLiteral("query: ") + *query : QString();
    }
    if (name == QLatin1String("glob_files")) {
        const std::optional<QString> pattern = presentationText(args, "pattern");
        return pattern ? QStringLiteral("pattern: ") + *pattern : QString();
    }
    return QString();
}

QString tracePathLabel(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return QStringLiteral("file");
    const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
    const QString home = QDir::homePath();
    // A plain text prefix, not a folder test: only a display label rides on it.
    if (!home.isEmpty() && normalized.startsWith(home)) {
        QString rest = normalized.mid(home.size());
        while (rest.startsWith(QLatin1Char('/')))
            rest.remove(0, 1);
        while (rest.endsWith(QLatin1Char('/')))
            rest.chop(1);
        if (!rest.isEmpty())
            return rest;
    }
    return PathText::lastComponent(normalized);
}

QString extractUserTask(const QString& prompt)
{
    const QString marker = QStringLiteral("User task:\n");
    const qsizetype at = prompt.indexOf(marker);
    if (at >= 0)
        return Text::trimmed(prompt.mid(at + marker.size()));
    const qsizetype lastBreak = prompt.lastIndexOf(QLatin1Char('\n'));
    return lastBreak < 0 ? prompt : prompt.mid(lastBreak + 1);
}

} // namespace ToolCallWording
