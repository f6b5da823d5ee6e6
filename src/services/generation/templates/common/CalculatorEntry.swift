    private var accumulator: Double?
    private var pendingOperation: String?
    private var startsNewEntry = true

    var value: Double { Double(display) ?? 0 }

    static func format(_ number: Double) -> String {
        if number.isFinite, number == number.rounded(), abs(number) < 1e15 {
            return String(format: "%.0f", number)
        }
        return String(format: "%.8g", number)
    }

    private func show(_ number: Double) {
        display = Self.format(number)
        startsNewEntry = true
    }

    private func addDigit(_ digit: String) {
        if startsNewEntry || display == "0" {
            display = digit
        } else {
            display += digit
        }
        startsNewEntry = false
    }

    private func addDecimalPoint() {
        if startsNewEntry {
            display = "0."
            startsNewEntry = false
        } else if !display.contains(".") {
            display += "."
        }
    }

    /// Applies the pending operation to the first operand and the display.
    private func settle() {
        guard let lhs = accumulator, let operation = pendingOperation, !startsNewEntry else { return }
        let rhs = value
        let result: Double
        switch operation {
        case "+": result = lhs + rhs
        case "−": result = lhs - rhs
        case "×": result = lhs * rhs
        default: result = rhs == 0 ? 0 : lhs / rhs
        }
        record("\(Self.format(lhs)) \(operation) \(Self.format(rhs))", result)
        accumulator = nil
        show(result)
    }

    /// A one-operand function of the display, written to the history as name(operand).
    private func apply(_ name: String, _ function: (Double) -> Double) {
        let x = value
        let result = function(x)
        record("\(name)(\(Self.format(x)))", result)
        show(result)
    }

    private func record(_ expression: String, _ result: Double) {
        history.insert(HistoryEntry(expression: expression, result: Self.format(result)), at: 0)
    }
