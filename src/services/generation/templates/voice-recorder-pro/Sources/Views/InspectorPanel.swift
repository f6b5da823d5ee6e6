import SwiftUI

struct InspectorPanel: View {
    @ObservedObject var controller: RecorderController
    @ObservedObject var vad: VADMonitor
    @State private var showTrim = false
    @State private var trimStart: Double = 0
    @State private var trimEnd: Double = 0

    var body: some View {
        ScrollView {
            VStack(alignment: .leading, spacing: 12) {
                GroupBox("Recording Quality") {
                    Picker("Preset", selection: $controller.quality) {
                        ForEach(RecordingQuality.presets, id: \.self) { preset in
                            Text(preset.name).tag(preset)
                        }
                    }
                    Text(controller.quality.summary).font(.caption).foregroundStyle(.secondary)
                }
                GroupBox("VAD Auto-Pause") {
                    Toggle("Enabled", isOn: $vad.isEnabled)
                    Slider(value: $vad.thresholdDecibels, in: -60...(-20), step: 1) {
                        Text("Threshold \(Int(vad.thresholdDecibels)) dB")
                    }
                    if !vad.status.isEmpty { Text(vad.status).font(.caption) }
                }
                if let item = controller.selectedItem {
                    GroupBox("Metadata") {
                        TextField("Title", text: controller.binding(\.title))
                        TextField("Artist", text: controller.binding(\.artist))
                        TextField("Notes", text: controller.binding(\.notes))
                        TextField("Tags (comma separated)", text: controller.tagsBinding)
                    }
                    GroupBox("Bookmarks") {
                        ForEach(item.bookmarks) { bookmark in
                            HStack {
                                Text(bookmark.timeText).font(.system(.caption, design: .monospaced))
                                Text(bookmark.label)
                                Spacer()
                                Button { controller.playback.seek(to: bookmark.time) } label: {
                                    Image(systemName: "arrow.right.circle")
                                }
                            }
                        }
                        Button("Add bookmark") { controller.addBookmark() }
                    }
                    GroupBox("Edit") {
                        HStack {
                            Button("Trim…") {
                                trimStart = 0
                                trimEnd = controller.playback.duration
                                showTrim = true
                            }
                            Button("Normalize") { controller.normalize() }
                            Button("Fade") { controller.fade() }
                        }
                    }
                    GroupBox("Export") {
                        ForEach(ExportPreset.allCases) { preset in
                            Button(preset.rawValue) { controller.export(preset) }
                        }
                    }
                }
            }
            .padding(10)
        }
        .frame(minWidth: 260, maxWidth: 300)
        .sheet(isPresented: $showTrim) {
            VStack(alignment: .leading, spacing: 12) {
                Text("Trim Recording").font(.headline)
                Slider(value: $trimStart, in: 0...max(0.1, controller.playback.duration)) { Text("Start") }
                    .onChange(of: trimStart) { value in trimEnd = max(trimEnd, value + 0.1) }
                Slider(value: $trimEnd, in: 0...max(0.1, controller.playback.duration)) { Text("End") }
                    .onChange(of: trimEnd) { value in trimStart = max(0, min(trimStart, value - 0.1)) }
                HStack {
                    Button("Cancel") { showTrim = false }
                    Button("Trim") {
                        controller.trim(start: trimStart, end: trimEnd)
                        showTrim = false
                    }
                    .keyboardShortcut(.defaultAction)
                }
            }
            .padding(20)
            .frame(width: 360)
        }
    }
}
