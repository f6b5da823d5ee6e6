import Foundation

struct HistoryEntry: Identifiable, Equatable {
    var id = UUID()
    var expression: String
    var result: String
    var date = Date()
}
