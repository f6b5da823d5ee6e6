import Foundation

final class CalculatorEngine: ObservableObject {
    @Published var display = "0"
    @Published var mode: CalculatorMode = .standard
    /// Trigonometric functions read the display in degrees while this is on.
    @Published var useDegrees = true
    @Published private(set) var history: [HistoryEntry] = []

    func press(_ key: String) {
        switch key {
        case "C": clear()
        case "±": show(-value)
        case "%": show(value / 100)
        case "+", "−", "×", "÷": setOperation(key)
        case "=":
            settle()
            pendingOperation = nil
        case ".": addDecimalPoint()
        case "sin": apply("sin") { sin(self.angle($0)) }
        case "cos": apply("cos") { cos(self.angle($0)) }
        case "tan": apply("tan") { tan(self.angle($0)) }
        case "log": apply("log") { log10($0) }
        case "ln": apply("ln") { log($0) }
        case "√": apply("√") { sqrt($0) }
        case "x²": apply("x²") { $0 * $0 }
        case "1/x": apply("1/x") { $0 == 0 ? 0 : 1 / $0 }
        case "π": show(Double.pi)
        case "e": show(M_E)
        default: addDigit(key)
        }
    }

    func clear() {
        display = "0"
        accumulator = nil
        pendingOperation = nil
        startsNewEntry = true
    }

    private func angle(_ x: Double) -> Double {
        useDegrees ? x * Double.pi / 180 : x
    }

    private func setOperation(_ operation: String) {
        settle()
        accumulator = value
        pendingOperation = operation
        startsNewEntry = true
    }

__CALCULATOR_ENTRY__
}
