import Foundation

struct RecordingBookmark: Identifiable, Codable, Equatable {
    var id = UUID()
    var time: TimeInterval
    var label: String
    var note: String = ""

    /// Minutes, seconds and hundredths.
    var timeText: String {
        let minutes = Int(time) / 60
        let seconds = Int(time) % 60
        let hundredths = Int((time - floor(time)) * 100)
        return String(format: "%d:%02d.%02d", minutes, seconds, hundredths)
    }
}
