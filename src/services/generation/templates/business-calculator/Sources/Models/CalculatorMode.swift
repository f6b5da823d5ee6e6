import Foundation

enum CalculatorMode: String, CaseIterable, Identifiable {
    case standard
    case business

    var id: String { rawValue }
    var label: String {
        switch self {
        case .standard: return "STD"
        case .business: return "BUSINESS"
        }
    }
}
