import SwiftUI

struct ContentView: View {
    @EnvironmentObject var engine: CalculatorEngine

    var body: some View {
        VStack(spacing: 12) {
            HStack {
                Text("__DISPLAY_NAME__")
                    .font(.headline)
                Spacer()
                Picker("Mode", selection: $engine.mode) {
                    ForEach(CalculatorMode.allCases) { mode in
                        Text(mode.label).tag(mode)
                    }
                }
                .pickerStyle(.segmented)
                .labelsHidden()
                .frame(width: 200)
            }

            Text(engine.display)
                .font(.system(size: 42, weight: .light, design: .monospaced))
                .lineLimit(1)
                .minimumScaleFactor(0.4)
                .frame(maxWidth: .infinity, alignment: .trailing)
                .padding()
                .background(RoundedRectangle(cornerRadius: 12).fill(Color.primary.opacity(0.06)))

            KeypadView()

            List(Array(engine.history.prefix(8))) { entry in
                HStack {
                    Text(entry.expression)
                        .foregroundStyle(.secondary)
                    Spacer()
                    Text(entry.result)
                        .font(.system(.body, design: .monospaced))
                }
            }
            .frame(height: 140)
        }
        .padding()
    }
}
