import SwiftUI

struct DownloadRowView: View {
    @EnvironmentObject var store: TorrentStore
    let item: TorrentItem

    var body: some View {
        VStack(alignment: .leading, spacing: 4) {
            HStack {
                Text(item.name)
                    .font(.headline)
                    .lineLimit(1)
                Spacer()
                Text(item.state.label)
                    .font(.caption)
                    .foregroundStyle(.secondary)
            }
            Text(item.magnetOrLink)
                .font(.caption2)
                .foregroundStyle(.secondary)
                .lineLimit(1)
                .truncationMode(.middle)
            ProgressView(value: item.progress)
            HStack(spacing: 12) {
                Text(item.sizeText)
                Text("↓ \(Self.rate(item.downloadRate))")
                Text("↑ \(Self.rate(item.uploadRate))")
                Spacer()
                if item.state == .downloading {
                    Button("Pause") { store.pause(item.id) }
                } else if item.state == .paused || item.state == .queued {
                    Button("Resume") { store.resume(item.id) }
                }
                Button("Remove", role: .destructive) { store.remove(item.id) }
            }
            .font(.caption)
        }
        .padding(.vertical, 4)
    }

    static func rate(_ bytesPerSecond: Int64) -> String {
        ByteCountFormatter.string(fromByteCount: bytesPerSecond, countStyle: .file) + "/s"
    }
}
