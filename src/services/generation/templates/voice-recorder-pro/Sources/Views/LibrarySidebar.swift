import SwiftUI

struct LibrarySidebar: View {
    @ObservedObject var library: LibraryStore
    @ObservedObject var recorder: ProRecordingEngine
    @Binding var selection: RecordingItem.ID?
    var onRecord: () -> Void
    var onStop: () -> Void

    @State private var newFolder = ""

    var body: some View {
        VStack(alignment: .leading, spacing: 10) {
            HStack {
                Button { onRecord() } label: { Label("Record", systemImage: "record.circle") }
                    .disabled(recorder.isRecording)
                Button(recorder.isPaused ? "Resume" : "Pause") {
                    recorder.isPaused ? recorder.resume() : recorder.pause()
                }
                .disabled(!recorder.isRecording)
                Button("Stop") { onStop() }
                    .disabled(!recorder.isRecording)
            }
            Button("Import…") { library.importFiles() }
            TextField("Search", text: $library.searchText)
                .textFieldStyle(.roundedBorder)
            List(selection: $selection) {
                Section("Folders") {
                    ForEach(library.folders, id: \.self) { folder in
                        Button(folder) { library.selectedFolder = folder }
                            .buttonStyle(.plain)
                            .fontWeight(folder == library.selectedFolder ? .bold : .regular)
                    }
                    HStack {
                        TextField("New folder", text: $newFolder)
                        Button("Add") {
                            library.addFolder(newFolder)
                            newFolder = ""
                        }
                    }
                }
                Section("Recordings") {
                    ForEach(library.visibleItems) { item in
                        VStack(alignment: .leading) {
                            Text(item.title).lineLimit(1)
                            Text(item.quality.summary).font(.caption2).foregroundStyle(.secondary)
                        }
                        .tag(item.id)
                    }
                }
            }
            Text(library.status).font(.caption).foregroundStyle(.secondary)
        }
        .padding(10)
        .frame(minWidth: 220, maxWidth: 260)
    }
}
