import AppKit
import Foundation
import UniformTypeIdentifiers

/// The recordings on disk: folders under Application Support, each recording with a JSON
/// sidecar ("<file>.json") holding its metadata and bookmarks.
final class LibraryStore: ObservableObject {
    @Published private(set) var folders: [String] = ["Inbox", "Archive"]
    @Published var selectedFolder = "Inbox"
    @Published var searchText = ""
    @Published private(set) var items: [RecordingItem] = []
    @Published private(set) var status = "Library ready"

    let root: URL

    init() {
        let support = FileManager.default.urls(for: .applicationSupportDirectory, in: .userDomainMask)[0]
        root = support.appendingPathComponent("VoiceRecorderPro", isDirectory: true)
        for folder in folders { ensureFolder(folder) }
        reload()
    }

    var visibleItems: [RecordingItem] {
        items.filter { $0.folder == selectedFolder && $0.matches(searchText) }
            .sorted { $0.createdAt > $1.createdAt }
    }

    func url(for item: RecordingItem) -> URL {
        root.appendingPathComponent(item.folder).appendingPathComponent(item.fileName)
    }

    func addFolder(_ name: String) {
        let trimmed = name.trimmingCharacters(in: .whitespacesAndNewlines)
        guard !trimmed.isEmpty, !trimmed.contains("/"), !folders.contains(trimmed) else { return }
        ensureFolder(trimmed)
        folders.append(trimmed)
    }

    /// A new, unused file URL in the selected folder.
    func newRecordingURL(quality: RecordingQuality) -> URL {
        let stamp = ISO8601DateFormatter().string(from: Date()).replacingOccurrences(of: ":", with: "-")
        return root.appendingPathComponent(selectedFolder)
            .appendingPathComponent("Recording-\(stamp).\(quality.format.fileExtension)")
    }

    @discardableResult
    func register(_ url: URL, duration: TimeInterval, quality: RecordingQuality) -> RecordingItem {
        let item = RecordingItem(fileName: url.lastPathComponent, folder: url.deletingLastPathComponent().lastPathComponent,
                                 title: url.deletingPathExtension().lastPathComponent, duration: duration, quality: quality)
        save(item)
        status = "Saved " + String(format: "%d:%02d", Int(duration) / 60, Int(duration) % 60)
        return item
    }

    func save(_ item: RecordingItem) {
        let encoder = JSONEncoder()
        encoder.outputFormatting = [.prettyPrinted, .sortedKeys]
        if let data = try? encoder.encode(item) {
            try? data.write(to: sidecar(for: item), options: .atomic)
        }
        if let index = items.firstIndex(where: { $0.id == item.id }) {
            items[index] = item
        } else {
            items.append(item)
        }
    }

    func delete(_ item: RecordingItem) {
        try? FileManager.default.removeItem(at: url(for: item))
        try? FileManager.default.removeItem(at: sidecar(for: item))
        items.removeAll { $0.id == item.id }
    }

    func importFiles() {
        let panel = NSOpenPanel()
        panel.allowsMultipleSelection = true
        panel.allowedContentTypes = [.audio]
        guard panel.runModal() == .OK else { return }
        var count = 0
        for source in panel.urls {
            let target = root.appendingPathComponent(selectedFolder).appendingPathComponent(source.lastPathComponent)
            try? FileManager.default.removeItem(at: target)
            guard (try? FileManager.default.copyItem(at: source, to: target)) != nil else { continue }
            items.removeAll { $0.folder == selectedFolder && $0.fileName == target.lastPathComponent }
            register(target, duration: 0, quality: .voice)
            count += 1
        }
        status = "Imported \(count) file(s)"
    }

    func reload() {
        var loaded: [RecordingItem] = []
        let decoder = JSONDecoder()
        for folder in folders {
            let directory = root.appendingPathComponent(folder)
            let files = (try? FileManager.default.contentsOfDirectory(atPath: directory.path)) ?? []
            for name in files where name.hasSuffix(".json") {
                if let data = try? Data(contentsOf: directory.appendingPathComponent(name)),
                   let item = try? decoder.decode(RecordingItem.self, from: data) {
                    loaded.append(item)
                }
            }
        }
        items = loaded
    }

    private func sidecar(for item: RecordingItem) -> URL {
        url(for: item).appendingPathExtension("json")
    }

    private func ensureFolder(_ name: String) {
        try? FileManager.default.createDirectory(at: root.appendingPathComponent(name), withIntermediateDirectories: true)
    }
}
