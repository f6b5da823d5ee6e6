import SwiftUI

struct ContentView: View {
    var body: some View {
        VStack(alignment: .leading, spacing: 16) {
            Text("__DISPLAY_NAME__")
                .font(.largeTitle.bold())
            Text("Dual tone generators — play both at once with different waveforms & filters")
                .foregroundStyle(.secondary)
            HStack(alignment: .top, spacing: 16) {
                ToneChannelView(title: "Tone A", tint: .blue)
                ToneChannelView(title: "Tone B", tint: .orange)
            }
        }
        .padding(20)
        .frame(minWidth: 720, minHeight: 420)
    }
}
