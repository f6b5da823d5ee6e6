#include "platform/Desktop.h"

#include "platform/Clock.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <memory>

namespace Desktop {

namespace {

// The "Name=" of a desktop entry's main group (the unlocalised one).
QString desktopEntryName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Name=")))
            return line.mid(5).trimmed();
    }
    return {};
}

// An opener hands its target over and exits, usually within a second; nothing else asks
// the runner about it, so it would stay a zombie until the next detached start. Its
// status is collected on the main thread's timers, soon at first, then less often for an
// opener that became the application itself. Returns at once, from any thread.
struct OpenerReap {
    qint64 pid = -1;
    std::chrono::milliseconds delay{100};
    std::shared_ptr<void> timer;
};

constexpr std::chrono::milliseconds kLongestReapDelay{5000};

void scheduleReap(const std::shared_ptr<OpenerReap>& reap)
{
    // The reap holds its own timer, and the timer the reap: the pair lives until the
    // opener has ended, then lets go of itself.
    reap->timer = Clock::shared().singleShot(reap->delay, nullptr, [reap] {
        if (!ProcessRunner::isDetachedRunning(reap->pid)) {
            reap->timer.reset();
            return;
        }
        reap->delay = std::min(reap->delay * 2, kLongestReapDelay);
        scheduleReap(reap);
    });
}

void reapWhenEnded(qint64 pid)
{
    if (!QCoreApplication::instance())
        return;
    // Scheduled from the main thread, so that only it ever touches the reap.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pid] {
            auto reap = std::make_shared<OpenerReap>();
            reap->pid = pid;
            scheduleReap(reap);
        },
        Qt::QueuedConnection);
}

Launch startOpener(const QString& executable, const QStringList& arguments, const QString& label)
{
    Launch launch;
    launch.opener = label;
    const QString program = Executables::find(executable);
    if (program.isEmpty()) {
        launch.error = executable + QStringLiteral(" is not installed");
        return launch;
    }
    // Detached: what the opener starts belongs to the user and must outlive any run,
    // time limit or shutdown of ours.
    ProcessRunner::Options options;
    options.executable = program;
    options.arguments = arguments;
    const ProcessRunner::Detached started = ProcessRunner::startDetached(options);
    launch.pid = started.pid;
    launch.error = started.error;
    if (started.pid > 0)
        reapWhenEnded(started.pid);
    return launch;
}

} // namespace

QString openTarget(const QString& pathOrUrl)
{
    if (pathOrUrl.trimmed().isEmpty())
        return {};
    // A scheme of two letters or more ("https:", "file:", "mailto:"); one letter and a
    // colon is no scheme on Linux but would be a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(pathOrUrl).hasMatch())
        return pathOrUrl;
    return QFileInfo(PlatformPaths::expandTilde(pathOrUrl)).absoluteFilePath();
}

bool open(const QString& pathOrUrl)
{
    return launch(pathOrUrl).pid > 0;
}

Handover openAndConfirm(const QString& url, std::chrono::milliseconds limit)
{
    const Launch started = launch(url);
    if (started.pid <= 0)
        return {false, started.error.isEmpty() ? QStringLiteral("xdg-open did not start") : started.error};
    const std::optional<int> status = ProcessRunner::waitForDetached(started.pid, limit);
    if (!status || *status == 0)
        return {true, {}};
    // xdg-open's documented exit statuses.
    const QString ended = QStringLiteral("xdg-open ended with status ") + QString::number(*status);
    switch (*status) {
    case 3:
        return {false, QStringLiteral("no browser is set up (") + ended + QLatin1Char(')')};
    case 4:
        return {false, QStringLiteral("its browser did not open the page (") + ended + QLatin1Char(')')};
    default:
        return {false, ended};
    }
}

std::optional<QString> desktopEntryFor(const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    const QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                          QStringLiteral("applications"), QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0
                || desktopEntryName(entry.filePath()).compare(wanted, Qt::CaseInsensitive) == 0)
                return entry.filePath();
        }
    }
    return std::nullopt;
}

Launch launch(const QString& target, const std::optional<QString>& application)
{
    const QString opened = openTarget(target);
    if (opened.isEmpty())
        return Launch{QStringLiteral("xdg-open"), -1, QStringLiteral("there is nothing to open")};
    const QString app = application ? application->trimmed() : QString();
    if (app.isEmpty())
        return startOpener(QStringLiteral("xdg-open"), {opened}, QStringLiteral("xdg-open"));
    if (app.compare(QLatin1String("Finder"), Qt::CaseInsensitive) == 0) {
        const QFileInfo info(opened);
        const QString folder = info.isDir() ? opened : info.absolutePath();
        return startOpener(QStringLiteral("xdg-open"), {folder}, QStringLiteral("xdg-open"));
    }
    const std::optional<QString> entry = desktopEntryFor(app);
    if (!entry)
        return Launch{app, -1, QStringLiteral("no application named ") + app + QStringLiteral(" is installed")};
    return startOpener(QStringLiteral("gio"), {QStringLiteral("launch"), *entry, opened},
                       QStringLiteral("gio launch ") + QFileInfo(*entry).fileName());
}

void reveal(const QString& path)
{
    const QString target = openTarget(path);
    if (target.isEmpty())
        return;
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    // Without a session bus in the environment the bus library would start one of its
    // own ("autolaunch"): a child process outside the runner, for nothing to answer.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        launch(folder);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        launch(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)} << QString();
    // A file manager that starts on demand has a few seconds to answer; without one the
    // bus answers at once that nobody serves the name.
    constexpr int kAnswerMilliseconds = 8000;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
        if (done->isError())
            launch(folder);
        done->deleteLater();
    });
}

} // namespace Desktop
