/*
 * Finds the installed Godot binaries, picks one that fits a project and starts its editor as a
 * detached process. open() drives it all: installed() probes the binaries, requiredMajor() reads
 * what the project needs, and the first match is started. The process id then goes to remember(),
 * which keeps its set of editors in step with ChildProcessRegistry across calls. Versions are not
 * cached, so each open() asks for them anew.
 */
#include "services/games/GodotLauncher.h"

#include "platform/ChildProcessRegistry.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/ServiceRegistry.h"
#include "services/foundation/PlatformWords.h"
#include "services/tools/ShellRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <mutex>
#include <set>

namespace GodotLauncher {

namespace {

// The limit holds for each binary, and installed() probes them one after another, so two that hang
// can hold up open() for about a minute.
constexpr std::chrono::milliseconds kVersionTimeLimit{30'000};

// The editors this application started, registered with its children until they end.
struct Editors {
    std::mutex mutex;
    std::set<qint64> pids;
};

Editors& editors()
{
    static Editors instance;
    return instance;
}

// Sweeps out ended editors before adding the new one: with 100 closed and 200 running, remembering
// 300 untracks 100 and leaves 200 and 300. The sweep happens only here, so a closed editor stays
// listed until the next one starts.
void remember(qint64 pid)
{
    const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>();
    Editors& all = editors();
    const std::lock_guard lock(all.mutex);
    // Editors that were closed are forgotten before the system hands their ids out again.
    for (auto it = all.pids.begin(); it != all.pids.end();) {
        if (ProcessRunner::isDetachedRunning(*it)) {
            ++it;
            continue;
        }
        // Untracking comes before the erase, which invalidates the iterator the id is read from.
        if (registry)
            registry->untrack(*it);
        it = all.pids.erase(it);
    }
    all.pids.insert(pid);
    if (registry)
        registry->track(pid, QStringLiteral("Godot"), true);
}

// A binary that times out or prints no version still comes back with its path, but without a
// major, so open() can name it in its failure message.
Binary probe(const QString& path)
{
    ProcessRunner::Options options;
    options.executable = path;
    options.arguments = {QStringLiteral("--version")};
    options.timeLimit = kVersionTimeLimit;
    const ProcessRunner::Result run = ProcessRunner::run(options);
    Binary binary{path, {}, std::nullopt};
    if (run.ending != ProcessRunner::Ending::Exited)
        return binary;
    // Godot may print engine notes before its version; the version is the line that
    // begins with digits.
    static const QRegularExpression versionLine(QStringLiteral("^(\\d+)\\.\\d+\\S*"),
                                                QRegularExpression::MultilineOption);
    // A line "4.2.1.stable.official" gives that whole text as the version and 4 as the major. The
    // multiline option lets ^ match at every line start, not just at the start of the output.
    const QRegularExpressionMatch match = versionLine.match(run.output);
    if (!match.hasMatch())
        return binary;
    binary.version = match.captured(0);
    binary.major = match.captured(1).toInt();
    return binary;
}

QString describe(const Binary& binary)
{
    return (binary.version.isEmpty() ? QStringLiteral("an unknown version") : binary.version) + QStringLiteral(" (")
        + binary.path + QLatin1Char(')');
}

} // namespace

// An unreadable file and one without the setting both give none, which open() takes as no demand
// on the version.
std::optional<int> requiredMajor(const QString& projectFile)
{
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression configVersion(QStringLiteral("^\\s*config_version\\s*=\\s*(\\d+)"),
                                                  QRegularExpression::MultilineOption);
    // The setting sits at the top of the file.
    const QRegularExpressionMatch match = configVersion.match(QString::fromUtf8(file.read(64 * 1024)));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt() >= 5 ? 4 : 3;
}

QList<Binary> installed()
{
    QList<Binary> found;
    QStringList seen;
    for (const QString& name : {QStringLiteral("godot"), QStringLiteral("godot3")}) {
        const QString path = Executables::find(name);
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.append(path);
        found.append(probe(path));
    }
    return found;
}

ToolResult open(const QString& projectFile)
{
    const QList<Binary> binaries = installed();
    if (binaries.isEmpty()) {
        return ToolResult::success(PlatformWords::forHost(
            QStringLiteral("Godot is not installed yet.\nIn Terminal run: brew install --cask godot\n"
                           "Then click ▶ Play again.\nTip: Web 3D and Pac-Man 2D play instantly without Godot.")));
    }
    const std::optional<int> needed = requiredMajor(projectFile);
    const Binary* chosen = nullptr;
    for (const Binary& binary : binaries) {
        // Without a known need the first binary wins, even one of unknown version. With a need, an
        // empty major never compares equal, so that binary is passed over.
        if (!needed || binary.major == needed) {
            chosen = &binary;
            break;
        }
    }
    if (!chosen) {
        QStringList found;
        for (const Binary& binary : binaries)
            found.append(describe(binary));
        // needed holds a value here: without one, the loop above would have taken the first binary
        // of the non-empty list.
        return ToolResult::failure(QStringLiteral("❌ This game needs Godot ") + QString::number(*needed)
                                   + QStringLiteral(", but the Godot found is ") + found.join(QStringLiteral(" and "))
                                   + QStringLiteral(".\nInstall Godot ") + QString::number(*needed)
                                   + QStringLiteral(" (https://godotengine.org/download) and click ▶ Play again."));
    }

    ProcessRunner::Options options;
    options.executable = chosen->path;
    options.arguments = {projectFile};
    options.workingDirectory = PathText::parent(projectFile);
    // The project's scripts run in the editor: it runs in the sandbox, on the display.
    const ProcessRunner::Detached editor = ToolExecutor::startDetachedWhereAgentWrites(options);
    if (editor.pid <= 0)
        return ToolResult::failure(QStringLiteral("❌ Godot did not start: ") + editor.error);
    remember(editor.pid);
    return ToolResult::success(QStringLiteral("✅ Launching Godot editor"));
}

} // namespace GodotLauncher
