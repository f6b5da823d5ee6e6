import SwiftUI

enum KeyKind {
    case number, operation, function, business

    var fill: Color {
        switch self {
        case .number: return Color(red: 0.93, green: 0.88, blue: 0.74)
        case .operation: return Color(red: 0.72, green: 0.45, blue: 0.12)
        case .function: return Color(red: 0.55, green: 0.52, blue: 0.48)
        case .business: return Color(red: 0.35, green: 0.48, blue: 0.28)
        }
    }

    var text: Color {
        self == .number ? Color(red: 0.15, green: 0.12, blue: 0.08) : .white
    }

    static func of(_ key: String) -> KeyKind {
        if ["+", "−", "×", "÷", "="].contains(key) { return .operation }
        if ["Tax+", "Tax−", "MU%", "MR%"].contains(key) { return .business }
        if key == "." || key.allSatisfy(\.isNumber) { return .number }
        return .function
    }
}

struct CalculatorKeyStyle: ButtonStyle {
    let kind: KeyKind

    func makeBody(configuration: Configuration) -> some View {
        configuration.label
            .font(.system(size: 11, weight: .bold, design: .rounded))
            .frame(maxWidth: .infinity, minHeight: 34)
            .foregroundColor(kind.text)
            .background(RoundedRectangle(cornerRadius: 6).fill(kind.fill))
            .shadow(color: .black.opacity(0.25), radius: 1, x: 0, y: 1)
            .opacity(configuration.isPressed ? 0.75 : 1)
    }
}

struct KeypadView: View {
    @EnvironmentObject var engine: CalculatorEngine

    private static let keys = [
        "CE", "C", "±", "%", "÷",
        "√", "x²", "1/x", "MR%", "×",
        "Tax−", "7", "8", "9", "−",
        "Tax+", "4", "5", "6", "+",
        "MU%", "1", "2", "3", "=",
        "", "0", ".", "", "",
    ]

    private let columns = Array(repeating: GridItem(.flexible(), spacing: 6), count: 5)

    var body: some View {
        LazyVGrid(columns: columns, spacing: 6) {
            ForEach(Array(Self.keys.enumerated()), id: \.offset) { _, key in
                if key.isEmpty {
                    Color.clear.frame(minHeight: 34)
                } else {
                    let kind = KeyKind.of(key)
                    Button(key) { engine.press(key) }
                        .buttonStyle(CalculatorKeyStyle(kind: kind))
                        .disabled(kind == .business && engine.mode == .standard)
                }
            }
        }
    }
}
