import Foundation

enum CalculatorMode: String, CaseIterable, Identifiable {
    case standard
    case scientific

    var id: String { rawValue }
    var label: String { rawValue.capitalized }
}
