#include "services/cloud/WakeAgentScript.h"

namespace WakeAgentScript {

namespace {

// Everything after the CONFIG and PROGRAM lines. The configuration is read on every pass,
// so a rewrite by the application needs no restart of the agent.
constexpr char kBody[] = R"PY(POLL_SEC = 2.5


def load_cfg():
    try:
        with open(CONFIG, "r", encoding="utf-8") as f:
            return json.load(f)
    except OSError:
        return {}


def poll_wake(cfg):
    machine_id = cfg.get("machine_id", "")
    if not isinstance(machine_id, str) or not machine_id:
        return False
    quoted = urllib.parse.quote(machine_id, safe="")
    for base in cfg.get("api_bases") or []:
        try:
            url = base.rstrip("/") + "/api/studio/desktop/wake?machine_id=" + quoted
            with urllib.request.urlopen(url, timeout=8) as reply:
                data = json.loads(reply.read().decode("utf-8"))
            if data.get("ok") and data.get("wake_pending"):
                return True
        except Exception:
            continue
    return False


def running(program):
    # Starting the program again would open a second DUZIVE; a running one polls the
    # same wake itself and comes forward on its own.
    target = os.path.realpath(program)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink("/proc/" + entry + "/exe")
        except OSError:
            continue
        if exe.endswith(" (deleted)"):
            exe = exe[:-len(" (deleted)")]
        if exe == target:
            return True
    return False


def launch(cfg):
    bundle = cfg.get("app_bundle_path") or os.path.expanduser("~/DUZIVE/DUZIVE.app")
    program = os.path.join(bundle, PROGRAM)
    if not os.path.isfile(program) or not os.access(program, os.X_OK):
        return
    if running(program):
        return
    subprocess.Popen([program], cwd=os.path.expanduser("~"), stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)


if __name__ == "__main__":
    while True:
        cfg = load_cfg()
        if isinstance(cfg, dict) and cfg and poll_wake(cfg):
            launch(cfg)
        time.sleep(POLL_SEC))PY";

} // namespace

QString pythonString(const QString& value)
{
    QString literal = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            literal += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            literal += c;
        }
    }
    return literal + QLatin1Char('"');
}

QString text(const QString& configPath, const QString& programName)
{
    return QStringLiteral("#!/usr/bin/env python3\n"
                          "import json, os, subprocess, time, urllib.request, urllib.parse\n")
        + QStringLiteral("CONFIG = ") + pythonString(configPath) + QLatin1Char('\n') + QStringLiteral("PROGRAM = ")
        + pythonString(programName) + QLatin1Char('\n') + QString::fromUtf8(kBody);
}

} // namespace WakeAgentScript
