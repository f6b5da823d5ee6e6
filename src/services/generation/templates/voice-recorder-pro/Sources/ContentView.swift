import AppKit
import Combine
import SwiftUI

/// Ties the recorder, the player, the library and the voice-activity monitor together.
final class RecorderController: ObservableObject {
    let recorder = ProRecordingEngine()
    let playback = PlaybackEngine()
    let library = LibraryStore()
    let vad = VADMonitor()

    @Published var quality: RecordingQuality = .voice
    @Published var selection: RecordingItem.ID? {
        didSet { loadSelection() }
    }
    @Published var message = ""

    private var vadTimer: Timer?
    private var forwarding: Set<AnyCancellable> = []

    init() {
        // The nested stores publish on their own; the views redraw with the controller.
        for publisher in [recorder.objectWillChange.eraseToAnyPublisher(), playback.objectWillChange.eraseToAnyPublisher(),
                          library.objectWillChange.eraseToAnyPublisher()] {
            publisher.receive(on: RunLoop.main).sink { [weak self] _ in self?.objectWillChange.send() }
                .store(in: &forwarding)
        }
    }

    var selectedItem: RecordingItem? {
        library.items.first { $0.id == selection }
    }

    var status: String {
        if !message.isEmpty { return message }
        return recorder.isRecording ? recorder.status : library.status
    }

    func record() {
        playback.stop()
        vad.reset()
        recorder.start(url: library.newRecordingURL(quality: quality), quality: quality)
        vadTimer?.invalidate()
        vadTimer = Timer.scheduledTimer(withTimeInterval: 0.2, repeats: true) { [weak self] _ in self?.checkVoiceActivity() }
    }

    func stop() {
        vadTimer?.invalidate()
        vadTimer = nil
        guard let saved = recorder.stop() else { return }
        let item = library.register(saved.url, duration: saved.duration, quality: quality)
        selection = item.id
    }

    func addBookmark() {
        guard var item = selectedItem else { return }
        item.bookmarks.append(RecordingBookmark(time: playback.position, label: "Mark \(item.bookmarks.count + 1)"))
        library.save(item)
    }

    func binding(_ field: WritableKeyPath<RecordingItem, String>) -> Binding<String> {
        Binding(get: { self.selectedItem?[keyPath: field] ?? "" }, set: { value in
            guard var item = self.selectedItem else { return }
            item[keyPath: field] = value
            self.library.save(item)
        })
    }

    var tagsBinding: Binding<String> {
        Binding(get: { self.selectedItem?.tags.joined(separator: ", ") ?? "" }, set: { value in
            guard var item = self.selectedItem else { return }
            item.tags = value.split(separator: ",").map { $0.trimmingCharacters(in: .whitespaces) }.filter { !$0.isEmpty }
            self.library.save(item)
        })
    }

    func trim(start: TimeInterval, end: TimeInterval) {
        guard var item = selectedItem else { return }
        do {
            let trimmed = try AudioEditor.trim(library.url(for: item), start: start, end: end)
            item.fileName = trimmed.lastPathComponent
            item.duration = end - start
            library.save(item)
            loadSelection()
        } catch {
            message = error.localizedDescription
        }
    }

    func normalize() { edit(AudioEditor.normalize) }
    func fade() { edit(AudioEditor.fade) }

    func export(_ preset: ExportPreset) {
        guard let item = selectedItem else { return }
        if let result = ExportService.export(item, from: library.url(for: item), preset: preset) {
            message = result
        }
    }

    func analyze() {
        guard let item = selectedItem else { return }
        Task {
            let answer = await AIAnalysisBridge.analyze(item)
            await MainActor.run {
                let alert = NSAlert()
                alert.messageText = "AI Analysis"
                alert.informativeText = answer
                alert.runModal()
            }
        }
    }

    private func edit(_ operation: (URL) throws -> Void) {
        guard let item = selectedItem else { return }
        do {
            try operation(library.url(for: item))
            loadSelection()
        } catch {
            message = error.localizedDescription
        }
    }

    private func loadSelection() {
        message = ""
        guard let item = selectedItem else { return }
        playback.load(library.url(for: item))
    }

    private func checkVoiceActivity() {
        guard recorder.isRecording else { return }
        switch vad.evaluate(decibels: recorder.lastDecibels) {
        case .pause: recorder.pause()
        case .resume: recorder.resume()
        case nil: break
        }
    }
}

struct ContentView: View {
    @StateObject private var controller = RecorderController()

    var body: some View {
        HStack(spacing: 0) {
            LibrarySidebar(library: controller.library, recorder: controller.recorder,
                           selection: $controller.selection,
                           onRecord: controller.record, onStop: controller.stop)
            Divider()
            mainPane
            Divider()
            InspectorPanel(controller: controller, vad: controller.vad)
        }
        .preferredColorScheme(.dark)
    }

    private var mainPane: some View {
        VStack(alignment: .leading, spacing: 14) {
            HStack {
                Text("Voice Recorder Pro").font(.largeTitle.bold())
                Spacer()
                Button("AI Analysis") { controller.analyze() }
                    .disabled(controller.selectedItem == nil)
            }
            Text(controller.status).foregroundStyle(.secondary)
            Text(timeText)
                .font(.system(size: 44, weight: .light, design: .monospaced))
            if controller.recorder.isRecording {
                InputLevelBarView(title: "Mic Input", level: controller.recorder.level)
                WaveformView(bars: controller.recorder.bars)
                HStack {
                    Button(controller.recorder.isPaused ? "Resume" : "Pause") {
                        controller.recorder.isPaused ? controller.recorder.resume() : controller.recorder.pause()
                    }
                    Button("Stop") { controller.stop() }
                }
            } else {
                InputLevelBarView(title: "Playback Level", level: controller.playback.level)
                WaveformView(bars: controller.playback.peaks, bookmarks: controller.selectedItem?.bookmarks ?? [],
                             duration: controller.playback.duration, playhead: controller.playback.currentTime)
                TransportBar(playback: controller.playback, onBookmark: controller.addBookmark)
                    .disabled(controller.selectedItem == nil)
            }
            Spacer()
        }
        .padding(20)
        .frame(minWidth: 480, maxWidth: .infinity, maxHeight: .infinity)
    }

    /// Minutes, seconds and tenths.
    private var timeText: String {
        let time = controller.recorder.isRecording ? controller.recorder.elapsed : controller.playback.currentTime
        return String(format: "%02d:%02d.%d", Int(time) / 60, Int(time) % 60, Int((time - floor(time)) * 10))
    }
}
