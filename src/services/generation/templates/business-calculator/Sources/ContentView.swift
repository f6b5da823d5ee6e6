import SwiftUI

struct ContentView: View {
    @EnvironmentObject var engine: CalculatorEngine

    private let body0 = Color(red: 0.88, green: 0.82, blue: 0.68)
    private let label = Color(red: 0.45, green: 0.38, blue: 0.22)

    var body: some View {
        VStack(spacing: 10) {
            HStack {
                Text("TEXAS INSTRUMENTS")
                Spacer()
                Text("BA II PLUS")
            }
            .font(.system(size: 9, weight: .semibold))
            .foregroundColor(label)

            VStack(alignment: .trailing, spacing: 2) {
                Text(engine.expression)
                    .font(.system(size: 11, design: .monospaced))
                    .foregroundColor(.black.opacity(0.6))
                Text(engine.display)
                    .font(.system(size: 28, weight: .medium, design: .monospaced))
                    .lineLimit(1)
                    .minimumScaleFactor(0.5)
                    .foregroundColor(.black)
            }
            .frame(maxWidth: .infinity, minHeight: 72, maxHeight: 72, alignment: .trailing)
            .padding(.horizontal, 10)
            .background(RoundedRectangle(cornerRadius: 6).fill(Color(red: 0.72, green: 0.86, blue: 0.55)))

            Picker("Mode", selection: $engine.mode) {
                ForEach(CalculatorMode.allCases) { mode in
                    Text(mode.label).tag(mode)
                }
            }
            .pickerStyle(.segmented)
            .labelsHidden()

            KeypadView()

            List(Array(engine.history.prefix(8))) { entry in
                HStack {
                    Text(entry.expression).foregroundStyle(.secondary)
                    Spacer()
                    Text(entry.result).font(.system(.body, design: .monospaced))
                }
            }
            .frame(height: 120)
        }
        .padding(14)
        .background(body0)
        .navigationTitle("__DISPLAY_NAME__")
    }
}
