import SwiftUI

struct ContentView: View {
    @EnvironmentObject var store: TorrentStore
    @State private var link = ""

    private var linkIsBlank: Bool {
        link.trimmingCharacters(in: .whitespacesAndNewlines).isEmpty
    }

    var body: some View {
        VStack(spacing: 0) {
            HStack {
                Image(systemName: "arrow.down.circle.fill")
                    .font(.title2)
                    .foregroundStyle(.blue)
                Text("__DISPLAY_NAME__")
                    .font(.title2.bold())
                Spacer()
                Button("Pause all") { store.pauseAll() }
                Button("Resume all") { store.resumeAll() }
            }
            .padding()

            HStack {
                TextField("Magnet link or .torrent URL", text: $link)
                    .textFieldStyle(.roundedBorder)
                    .onSubmit(add)
                Button("Add", action: add)
                    .disabled(linkIsBlank)
            }
            .padding(.horizontal)

            if store.items.isEmpty {
                Spacer()
                Text("No downloads")
                    .foregroundStyle(.secondary)
                Spacer()
            } else {
                List(store.items) { item in
                    DownloadRowView(item: item)
                }
            }

            HStack {
                Text("\(store.items.count) item(s)")
                Spacer()
                Text("Simulated engine — UI ready for libtorrent wiring")
            }
            .font(.caption)
            .foregroundStyle(.secondary)
            .padding(8)
        }
    }

    private func add() {
        guard !linkIsBlank else { return }
        store.add(link)
        link = ""
    }
}
