import SwiftUI

/// Level bars with the bookmarks and the playhead drawn over them.
struct WaveformView: View {
    let bars: [Double]
    var bookmarks: [RecordingBookmark] = []
    var duration: TimeInterval = 0
    var playhead: TimeInterval = 0

    var body: some View {
        Canvas { context, size in
            let count = max(1, bars.count)
            let width = size.width / CGFloat(count)
            for (index, value) in bars.enumerated() {
                let height = max(2, CGFloat(value) * size.height)
                let rect = CGRect(x: CGFloat(index) * width, y: (size.height - height) / 2,
                                  width: max(1, width - 1), height: height)
                context.fill(Path(roundedRect: rect, cornerRadius: 1), with: .color(.accentColor.opacity(0.85)))
            }
            guard duration > 0 else { return }
            for bookmark in bookmarks {
                let x = CGFloat(bookmark.time / duration) * size.width
                context.fill(Path(CGRect(x: x - 1, y: 0, width: 2, height: size.height)), with: .color(.yellow))
            }
            let x = CGFloat(playhead / duration) * size.width
            context.fill(Path(CGRect(x: x - 1, y: 0, width: 2, height: size.height)), with: .color(.red))
        }
        .frame(height: 140)
        .background(RoundedRectangle(cornerRadius: 8).fill(Color.black.opacity(0.35)))
    }
}
