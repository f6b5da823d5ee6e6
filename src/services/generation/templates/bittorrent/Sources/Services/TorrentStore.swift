import Foundation

/// A simulated download engine: it drives the queue and the rates the UI shows, so the
/// interface can be finished before a real torrent library is wired in.
final class TorrentStore: ObservableObject {
    @Published private(set) var items: [TorrentItem] = []
    private var timer: Timer?

    init() {
        timer = Timer.scheduledTimer(withTimeInterval: 0.8, repeats: true) { [weak self] _ in
            self?.tick()
        }
    }

    deinit {
        timer?.invalidate()
    }

    func add(_ link: String) {
        let trimmed = link.trimmingCharacters(in: .whitespacesAndNewlines)
        guard !trimmed.isEmpty else { return }
        let isMagnet = trimmed.lowercased().hasPrefix("magnet:")
        let item = TorrentItem(
            id: UUID(),
            name: Self.displayName(for: trimmed, isMagnet: isMagnet),
            magnetOrLink: trimmed,
            progress: 0,
            downloadRate: 0,
            uploadRate: 0,
            sizeBytes: isMagnet ? 850_000_000 : 120_000_000,
            state: .queued,
            addedAt: Date()
        )
        items.insert(item, at: 0)
        startFirstQueued()
    }

    static func displayName(for link: String, isMagnet: Bool) -> String {
        if isMagnet {
            guard let range = link.range(of: "dn=") else { return "Magnet download" }
            let value = link[range.upperBound...].prefix { $0 != "&" }
            let decoded = String(value).removingPercentEncoding ?? String(value)
            return decoded.isEmpty ? "Magnet download" : decoded
        }
        let last = URL(string: link)?.lastPathComponent ?? (link as NSString).lastPathComponent
        return last.isEmpty || last == "/" ? "Torrent" : last
    }

    func pause(_ id: UUID) {
        update(id) { item in
            item.state = .paused
            item.downloadRate = 0
            item.uploadRate = 0
        }
    }

    func resume(_ id: UUID) {
        update(id) { item in
            if item.state == .paused || item.state == .queued {
                item.state = .downloading
            }
        }
    }

    func remove(_ id: UUID) {
        items.removeAll { $0.id == id }
    }

    func pauseAll() {
        for item in items where item.state == .downloading {
            pause(item.id)
        }
    }

    func resumeAll() {
        for item in items where item.state == .paused || item.state == .queued {
            resume(item.id)
        }
    }

    private func startFirstQueued() {
        if let index = items.firstIndex(where: { $0.state == .queued }) {
            items[index].state = .downloading
        }
    }

    private func update(_ id: UUID, _ change: (inout TorrentItem) -> Void) {
        guard let index = items.firstIndex(where: { $0.id == id }) else { return }
        change(&items[index])
    }

    private func tick() {
        for index in items.indices where items[index].state == .downloading {
            items[index].progress = min(1, items[index].progress + Double.random(in: 0.008...0.025))
            items[index].downloadRate = Int64.random(in: 400_000...2_500_000)
            items[index].uploadRate = Int64.random(in: 50_000...400_000)
            if items[index].progress >= 1 {
                items[index].state = .seeding
                items[index].downloadRate = 0
            }
        }
    }
}
