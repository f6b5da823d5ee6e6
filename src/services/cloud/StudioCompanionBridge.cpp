#include "services/cloud/StudioCompanionBridge.h"

#include "platform/AtomicFileWriter.h"
#include "platform/HttpClient.h"
#include "platform/LoopbackPort.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/cloud/CloudRequest.h"
#include "services/cloud/CompanionChild.h"
#include "services/cloud/CompanionQuoting.h"
#include "services/cloud/CompanionRuntimeFolder.h"
#include "services/foundation/StudioLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <mutex>

namespace StudioCompanionBridge {

namespace {

using namespace std::chrono_literals;

// How long a started bridge may take to answer "/health" before it counts as failed.
constexpr auto kBridgeStartLimit = 10s;
constexpr auto kBridgeHealthTimeout = 500ms;
constexpr auto kBridgeExitPoll = 100ms;

const QString kBridgeCacheName = QStringLiteral("duzive_companion_frames.json");

struct BridgeConfig {
    std::mutex mutex; // writeFrameCache() reads the folder on workers
    quint16 port = kDefaultPort;
    QString folder;
};

BridgeConfig& bridgeConfig()
{
    static BridgeConfig instance;
    return instance;
}

QString cacheFolderLocked(const BridgeConfig& c)
{
    return c.folder.isEmpty() ? CompanionRuntimeFolder::path() : c.folder;
}

// The bridge's process and its state, owned by the main thread.
class Bridge : public QObject {
public:
    Bridge()
        : child(QStringLiteral("companion bridge"), this)
    {
        QObject::connect(&child, &CompanionChild::exited, this, [this](int status) {
            state = State::Stopped;
            StudioLog::info(QStringLiteral("Companion bridge ended (status %1)").arg(status));
        });
    }

    CompanionChild child;
    State state = State::Stopped;
};

// Moves on at every start and stop, so a launch that a stop overtook is undone, on the
// pool as soon as it sees it.
std::atomic<quint64> bridgeGeneration{0};

Bridge& bridge()
{
    static Bridge* instance = new Bridge();
    return *instance;
}

struct Launched {
    qint64 pid = -1;
    bool listening = false;
    QString error;
};

bool bridgeHealthAnswers(quint16 port)
{
    return CloudRequest::get(QStringLiteral("http://127.0.0.1:%1/health").arg(port), kBridgeHealthTimeout,
                             &WorkPool::shutdownToken())
               .status
        == 200;
}

// Starts the interpreter and waits until the bridge answers, it ends, or the limit passes.
Launched launchBridge(const QString& scriptText, quint16 port, quint64 generation)
{
    Launched launched;
    const QString python = Executables::find(QStringLiteral("python3"));
    if (python.isEmpty()) {
        launched.error = QStringLiteral("python3 was not found");
        return launched;
    }
    // A listener there is none of ours (ours are ended with the application, and this
    // one is not started yet): an earlier bridge left running, or another program. It is
    // named in the log and never used, whatever it answers.
    if (!LoopbackPort::isFree(port)) {
        launched.error = QStringLiteral("port %1 is held by a program DUZIVE did not start (an earlier bridge left "
                                        "running?); it is not used")
                             .arg(port);
        return launched;
    }
    ProcessRunner::Options options;
    options.executable = python;
    options.arguments = {QStringLiteral("-c"), scriptText};
    // Never outlives the application, however it ends: a bridge left behind would hold
    // the port against the next start.
    options.endWithApplication = true;
    const ProcessRunner::Detached child = ProcessRunner::startDetached(options);
    if (child.pid <= 0) {
        launched.error = child.error;
        return launched;
    }
    launched.pid = child.pid;
    const auto deadline = std::chrono::steady_clock::now() + kBridgeStartLimit;
    while (std::chrono::steady_clock::now() < deadline && !WorkPool::shutdownToken().isCancelled()
           && generation == bridgeGeneration.load()) {
        if (const std::optional<int> status = ProcessRunner::waitForDetached(child.pid, kBridgeExitPoll)) {
            launched.error = QStringLiteral("the bridge ended at once (status %1); is port %2 taken?")
                                 .arg(*status)
                                 .arg(port);
            return launched;
        }
        // Another program on the port (an earlier bridge left running) answers too, while
        // ours, unable to bind, is still on its way out: only our own listener counts.
        if (LoopbackPort::listenedBy(child.pid, port) && bridgeHealthAnswers(port)) {
            launched.listening = true;
            return launched;
        }
    }
    launched.error = QStringLiteral("\"/health\" did not answer on port %1").arg(port);
    return launched;
}

QCoro::Task<void> startBridge()
{
    Bridge& b = bridge();
    const quint64 generation = bridgeGeneration.load();
    const quint16 bridgePort = port();
    const QString cachePath = frameCachePath();
    auto work = [cachePath, bridgePort, generation] {
        CompanionRuntimeFolder::ensure(PathText::parent(cachePath));
        Launched launched = launchBridge(script(cachePath, bridgePort), bridgePort, generation);
        if (generation != bridgeGeneration.load() && launched.pid > 0) {
            (void)ProcessRunner::terminateDetached(launched.pid);
            launched.pid = -1;
        }
        return launched;
    };
    const Launched launched = co_await runBlocking(&b, std::move(work));
    if (generation != bridgeGeneration.load()) {
        // Stopped (or stopped and started again) meanwhile: this process is not wanted.
        if (launched.pid > 0)
            (void)ProcessRunner::terminateDetached(launched.pid);
        co_return;
    }
    if (!launched.listening) {
        if (launched.pid > 0)
            (void)ProcessRunner::terminateDetached(launched.pid);
        b.state = State::Stopped;
        StudioLog::info(QStringLiteral("Companion bridge failed: ") + launched.error);
        co_return;
    }
    b.child.adopt(launched.pid);
    b.state = State::Listening;
    StudioLog::info(QStringLiteral("Companion bridge listening on 127.0.0.1:") + QString::number(bridgePort));
}


} // namespace

void start()
{
    Bridge& b = bridge();
    if (b.state != State::Stopped)
        return;
    b.state = State::Starting;
    ++bridgeGeneration;
    (void)startBridge();
}

void stop()
{
    Bridge& b = bridge();
    ++bridgeGeneration;
    b.child.terminate();
    b.state = State::Stopped;
    clearFrameCache();
}

State state()
{
    return bridge().state;
}

bool isRunning()
{
    return bridge().state != State::Stopped;
}

qint64 pid()
{
    return bridge().child.pid();
}

void writeFrameCache(const QString& desktopB64, const QString& projectB64)
{
    const QJsonObject cache{{QStringLiteral("frame_b64"), desktopB64},
                            {QStringLiteral("project_frame_b64"), projectB64}};
    const QString path = frameCachePath();
    if (!CompanionRuntimeFolder::ensure(PathText::parent(path)))
        return;
    (void)AtomicFileWriter::write(path, QJsonDocument(cache).toJson(QJsonDocument::Compact),
                                  AtomicFileWriter::Mode::Private);
}

void clearFrameCache()
{
    QFile::remove(frameCachePath());
}

void setPort(quint16 value)
{
    BridgeConfig& c = bridgeConfig();
    const std::lock_guard lock(c.mutex);
    c.port = value;
}

quint16 port()
{
    BridgeConfig& c = bridgeConfig();
    const std::lock_guard lock(c.mutex);
    return c.port;
}

void setFolder(const QString& folder)
{
    BridgeConfig& c = bridgeConfig();
    const std::lock_guard lock(c.mutex);
    c.folder = folder;
}

QString frameCachePath()
{
    BridgeConfig& c = bridgeConfig();
    const std::lock_guard lock(c.mutex);
    return PathText::join(cacheFolderLocked(c), kBridgeCacheName);
}

QString script(const QString& cachePath, quint16 bridgePort)
{
    return QStringLiteral("import json, os\n"
                          "from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer\n"
                          "CACHE = ")
        + CompanionQuoting::doubleQuoted(cachePath)
        + QStringLiteral("\n"
                         "class H(BaseHTTPRequestHandler):\n"
                         "    def log_message(self, *args):\n"
                         "        pass\n"
                         "    def do_GET(self):\n"
                         "        if self.path.startswith(\"/health\"):\n"
                         "            self._json(200, {\"status\": \"ok\", \"service\": \"duzive-companion\"})\n"
                         "        else:\n"
                         "            self.send_error(404)\n"
                         "    def do_POST(self):\n"
                         "        n = int(self.headers.get(\"Content-Length\") or 0)\n"
                         "        body = self.rfile.read(n) if n > 0 else b\"\"\n"
                         "        if self.path.startswith(\"/api/studio/live/frame\"):\n"
                         "            cache = {}\n"
                         "            try:\n"
                         "                if os.path.isfile(CACHE):\n"
                         "                    with open(CACHE, \"r\", encoding=\"utf-8\") as f:\n"
                         "                        cache = json.load(f)\n"
                         "            except Exception:\n"
                         "                cache = {}\n"
                         "            if not isinstance(cache, dict):\n"
                         "                cache = {}\n"
                         "            kind = \"desktop\"\n"
                         "            try:\n"
                         "                req = json.loads(body.decode(\"utf-8\")) if body else {}\n"
                         "                k = (req.get(\"kind\") or \"\").strip().lower()\n"
                         "                if k in (\"project\", \"desktop\"):\n"
                         "                    kind = k\n"
                         "            except Exception:\n"
                         "                pass\n"
                         "            frame = cache.get(\"project_frame_b64\" if kind == \"project\" else \"frame_b64\") or \"\"\n"
                         "            self._json(200, {\"ok\": True, \"live\": bool(frame), \"frame_b64\": frame, \"kind\": kind})\n"
                         "        else:\n"
                         "            self.send_error(404)\n"
                         "    def _json(self, code, obj):\n"
                         "        data = json.dumps(obj).encode(\"utf-8\")\n"
                         "        self.send_response(code)\n"
                         "        self.send_header(\"Content-Type\", \"application/json\")\n"
                         "        self.send_header(\"Content-Length\", str(len(data)))\n"
                         "        self.end_headers()\n"
                         "        self.wfile.write(data)\n"
                         "ThreadingHTTPServer((\"127.0.0.1\", ")
        + QString::number(bridgePort) + QStringLiteral("), H).serve_forever()");
}

} // namespace StudioCompanionBridge
