#pragma once

#include "platform/DeviceIdentity.h"

#include <QString>
#include <chrono>
#include <optional>

namespace Desktop {

// Opens a path or URL with the user's default application (xdg-open); false when
// nothing could be started.
bool open(const QString& pathOrUrl);

// Whether the desktop took `url` in hand: xdg-open is started and given up to `limit`
// to give its verdict. A page is handed over and xdg-open exits 0, or the browser it
// started keeps running under it (still running at the limit counts as opened); a
// non-zero exit means no application took it (3: the desktop has no browser set up).
// Blocks for at most `limit`: worker threads only.
struct Handover {
    bool opened = false;
    QString error; // why not: "no browser is set up (xdg-open ended with status 3)"
};
Handover openAndConfirm(const QString& url, std::chrono::milliseconds limit = std::chrono::seconds(4));

// What open() hands to xdg-open: a URL as it is, a path made absolute ("~" expanded),
// so that nothing can be read as an option. Empty when there is nothing to open.
QString openTarget(const QString& pathOrUrl);

// Shows `path` selected in the user's file manager: through the file manager's D-Bus
// service ("ShowItems") when one answers on the session bus, else the folder that holds
// it is opened like open(). Returns at once; the answer is awaited on the calling
// thread's event loop, which must run one.
void reveal(const QString& path);

// An opener started for a target. It belongs to the user and outlives any run of ours
// and the application itself.
struct Launch {
    QString opener;  // what was started, for messages: "xdg-open" or "gio launch <entry>"
    qint64 pid = -1; // -1 when nothing started
    QString error;   // why nothing started
};

// Opens `target` with the application named `application`: none means the default
// application, "Finder" the file manager on the target's folder, any other name the
// application's desktop entry (through "gio launch"). An application without an entry
// starts nothing and says so. The target is one argument, never read by a shell.
Launch launch(const QString& target, const std::optional<QString>& application = std::nullopt);

// The desktop entry of an installed application called `name` (its "Name=" or its file
// name, either case), from the XDG data folders; none when there is none.
std::optional<QString> desktopEntryFor(const QString& name);

} // namespace Desktop
