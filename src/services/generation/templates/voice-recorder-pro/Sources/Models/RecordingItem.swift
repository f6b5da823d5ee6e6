import Foundation

struct RecordingItem: Identifiable, Codable, Equatable {
    var id = UUID()
    var fileName: String
    var folder: String = "Inbox"
    var title: String
    var artist: String = ""
    var notes: String = ""
    var tags: [String] = []
    var createdAt = Date()
    var duration: TimeInterval = 0
    var quality: RecordingQuality = .voice
    var bookmarks: [RecordingBookmark] = []

    func matches(_ search: String) -> Bool {
        let needle = search.trimmingCharacters(in: .whitespaces).lowercased()
        if needle.isEmpty { return true }
        let haystack = ([title, artist, notes] + tags).joined(separator: " ").lowercased()
        return haystack.contains(needle)
    }
}
