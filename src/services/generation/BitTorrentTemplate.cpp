/*
 * Describes the torrent client as a layout of stored texts and lets AppTemplateText build the
 * files, with the shared store app file wired to its TorrentStore.
 */
#include "services/generation/BitTorrentTemplate.h"

#include "services/generation/AppTemplateText.h"
#include "services/generation/TemplateProjectYml.h"

namespace BitTorrentTemplate {

ProjectFileSet files(const QString& name, const QString& display)
{
    // The fallback name is chosen before the call, so project.yml, the read-me and the sources all
    // receive the same display name.
    return AppTemplateText::files(
        {QStringLiteral("bittorrent"),
         QStringLiteral("common/build-release-confirmed.sh"),
         QStringLiteral("macOS torrent client UI: magnet/torrent links, download queue, pause/resume/remove."),
         QStringLiteral("common/AppWithStore.swift"),
         {QStringLiteral("Sources/Models/TorrentItem.swift"), QStringLiteral("Sources/Services/TorrentStore.swift"),
          QStringLiteral("Sources/Views/DownloadRowView.swift"), QStringLiteral("Sources/ContentView.swift")},
         AppTemplateText::storeApp(QStringLiteral("TorrentStore"), QStringLiteral("store"), 720, 480)},
        name, display.isEmpty() ? QStringLiteral("BitTorrent") : display);
}

// Passes its arguments on unchanged; an empty display gets no fallback here, unlike in files().
QString projectYml(const QString& structName, const QString& name, const QString& display)
{
    return TemplateProjectYml::projectYml(structName, name, display);
}

} // namespace BitTorrentTemplate
