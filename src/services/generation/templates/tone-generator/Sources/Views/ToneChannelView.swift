import SwiftUI

struct ToneChannelView: View {
    let title: String
    let tint: Color

    @State private var engine = ToneEngine()
    @State private var waveform: Waveform = .sine
    @State private var filter: AudioFilterKind = .off
    @State private var frequency = 440.0
    @State private var isPlaying = false
    @State private var pendingRestart: DispatchWorkItem?
    @State private var failure: String?

    var body: some View {
        VStack(alignment: .leading, spacing: 12) {
            Text(title)
                .font(.title2.bold())
                .foregroundColor(tint)
            Text("\(Int(frequency)) Hz · \(waveform.label) · \(filter.label)")
                .font(.caption)
                .foregroundStyle(.secondary)
            Picker("Wave", selection: $waveform) {
                ForEach(Waveform.allCases) { wave in
                    Text(wave.label).tag(wave)
                }
            }
            .pickerStyle(.segmented)
            Picker("Filter", selection: $filter) {
                ForEach(AudioFilterKind.allCases) { kind in
                    Text(kind.label).tag(kind)
                }
            }
            Slider(value: $frequency, in: 20...4000, step: 1) {
                Text("Frequency")
            }
            Button(isPlaying ? "Stop" : "Play", action: toggle)
                .tint(tint)
            if let failure {
                Text(failure).font(.caption).foregroundColor(.red)
            }
        }
        .padding()
        .background(RoundedRectangle(cornerRadius: 14).fill(tint.opacity(0.08)))
        .onChange(of: frequency) { hertz in engine.setFrequency(hertz) }
        .onChange(of: waveform) { _ in scheduleRestart() }
        .onChange(of: filter) { _ in scheduleRestart() }
        .onDisappear { engine.stop() }
    }

    private func toggle() {
        if isPlaying {
            engine.stop()
            isPlaying = false
        } else {
            start()
        }
    }

    private func start() {
        do {
            try engine.start(frequency: frequency, waveform: waveform, filter: filter)
            isPlaying = true
            failure = nil
        } catch {
            isPlaying = false
            failure = error.localizedDescription
        }
    }

    /// Wave and filter changes rebuild the audio graph; a burst of changes restarts once.
    private func scheduleRestart() {
        guard isPlaying else { return }
        pendingRestart?.cancel()
        let work = DispatchWorkItem { start() }
        pendingRestart = work
        DispatchQueue.main.asyncAfter(deadline: .now() + 0.3, execute: work)
    }
}
