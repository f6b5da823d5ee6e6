import SwiftUI

struct TransportBar: View {
    @ObservedObject var playback: PlaybackEngine
    var onBookmark: () -> Void

    var body: some View {
        VStack(spacing: 8) {
            Slider(value: Binding(get: { playback.currentTime }, set: { playback.seek(to: $0) }),
                   in: 0...max(0.1, playback.duration))
            HStack(spacing: 10) {
                Button { playback.skip(-5) } label: { Image(systemName: "gobackward.5") }
                Button { playback.togglePlay() } label: {
                    Image(systemName: playback.isPlaying ? "pause.fill" : "play.fill")
                }
                .keyboardShortcut(.space, modifiers: [])
                Button { playback.skip(5) } label: { Image(systemName: "goforward.5") }
                Toggle("Loop", isOn: $playback.loops)
                Button("A") { playback.setPointA() }
                Button("B") { playback.setPointB() }
                Button("Clear A–B") { playback.clearRepeat() }
                Button { onBookmark() } label: { Image(systemName: "bookmark") }
                Spacer()
                Picker("Speed", selection: $playback.rate) {
                    ForEach(PlaybackEngine.rates, id: \.self) { rate in
                        Text(String(format: "%.2g×", rate)).tag(rate)
                    }
                }
                .frame(width: 130)
            }
        }
    }
}
