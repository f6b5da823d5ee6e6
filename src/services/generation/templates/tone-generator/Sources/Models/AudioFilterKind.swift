import Foundation

enum AudioFilterKind: String, CaseIterable, Identifiable {
    case off, lowPass, highPass, bandPass, warm, bright

    var id: String { rawValue }
    var label: String {
        switch self {
        case .off: return "Off"
        case .lowPass: return "Low pass"
        case .highPass: return "High pass"
        case .bandPass: return "Band pass"
        case .warm: return "Warm EQ"
        case .bright: return "Bright EQ"
        }
    }
}
