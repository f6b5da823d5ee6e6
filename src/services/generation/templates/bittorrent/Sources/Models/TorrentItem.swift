import Foundation

enum TorrentState: String, CaseIterable, Codable {
    case queued, downloading, paused, seeding, completed, error

    var label: String { rawValue.capitalized }
}

struct TorrentItem: Identifiable, Equatable {
    let id: UUID
    var name: String
    var magnetOrLink: String
    var progress: Double
    var downloadRate: Int64
    var uploadRate: Int64
    var sizeBytes: Int64
    var state: TorrentState
    var addedAt: Date

    var sizeText: String {
        ByteCountFormatter.string(fromByteCount: sizeBytes, countStyle: .file)
    }
}
