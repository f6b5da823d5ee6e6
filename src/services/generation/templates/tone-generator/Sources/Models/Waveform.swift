import Foundation

enum Waveform: String, CaseIterable, Identifiable {
    case sine, triangle, square, sawtooth

    var id: String { rawValue }
    var label: String { rawValue.capitalized }

    /// One sample in -1...1 for the phase `theta` (radians).
    func sample(at theta: Double) -> Double {
        var fraction = (theta / (2 * Double.pi)).truncatingRemainder(dividingBy: 1)
        if fraction < 0 { fraction += 1 }
        switch self {
        case .sine: return sin(theta)
        case .triangle: return fraction < 0.5 ? 4 * fraction - 1 : 3 - 4 * fraction
        case .square: return sin(theta) >= 0 ? 1 : -1
        case .sawtooth: return 2 * fraction - 1
        }
    }
}
