import SwiftUI

struct KeypadView: View {
    @EnvironmentObject var engine: CalculatorEngine

    private static let standardKeys = [
        "C", "±", "%", "÷",
        "7", "8", "9", "×",
        "4", "5", "6", "−",
        "1", "2", "3", "+",
        "0", ".", "=", "=",
    ]
    private static let scientificKeys = [
        "sin", "cos", "tan", "÷",
        "log", "ln", "√", "×",
        "x²", "1/x", "π", "−",
        "7", "8", "9", "+",
        "4", "5", "6", "=",
        "1", "2", "3", "C",
        "0", ".", "±", "%",
    ]

    private let columns = Array(repeating: GridItem(.flexible(), spacing: 8), count: 4)

    private var keys: [String] {
        engine.mode == .standard ? Self.standardKeys : Self.scientificKeys
    }

    var body: some View {
        LazyVGrid(columns: columns, spacing: 8) {
            ForEach(Array(keys.enumerated()), id: \.offset) { _, key in
                Button {
                    engine.press(key)
                } label: {
                    Text(key)
                        .font(.title3.weight(.medium))
                        .frame(maxWidth: .infinity, minHeight: 44)
                        .foregroundColor(.white)
                        .background(color(for: key))
                        .clipShape(RoundedRectangle(cornerRadius: 10))
                }
                .buttonStyle(.plain)
            }
        }
    }

    private func color(for key: String) -> Color {
        if ["+", "−", "×", "÷", "="].contains(key) { return .orange }
        if ["C", "±", "%"].contains(key) { return .gray }
        return .blue
    }
}
