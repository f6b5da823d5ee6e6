import Foundation

final class CalculatorEngine: ObservableObject {
    /// Sales tax applied by Tax+ and removed by Tax−.
    static let taxRate = 1.0825

    @Published var display = "0"
    /// The first operand and the operator while an operation is pending.
    @Published private(set) var expression = ""
    @Published var mode: CalculatorMode = .business
    @Published private(set) var history: [HistoryEntry] = []

    func press(_ key: String) {
        switch key {
        case "":
            return
        case "C", "CE": clear()
        case "±": show(-value)
        case "%": show(value / 100)
        case "+", "−", "×", "÷": setOperation(key)
        case "=":
            settle()
            pendingOperation = nil
            expression = ""
        case ".": addDecimalPoint()
        case "√": apply("√") { sqrt($0) }
        case "x²": apply("x²") { $0 * $0 }
        case "1/x": apply("1/x") { $0 == 0 ? 0 : 1 / $0 }
        case "Tax+": apply("Tax+") { $0 * Self.taxRate }
        case "Tax−": apply("Tax−") { $0 / Self.taxRate }
        case "MU%": apply("MU%") { $0 * 1.25 }
        case "MR%": apply("MR%") { $0 * 0.75 }
        default: addDigit(key)
        }
    }

    func clear() {
        display = "0"
        expression = ""
        accumulator = nil
        pendingOperation = nil
        startsNewEntry = true
    }

    private func setOperation(_ operation: String) {
        settle()
        accumulator = value
        pendingOperation = operation
        expression = "\(Self.format(value)) \(operation)"
        startsNewEntry = true
    }

__CALCULATOR_ENTRY__
}
