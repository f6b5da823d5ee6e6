import AVFoundation
import Foundation

enum AudioEditorError: LocalizedError {
    case invalidRange
    case bufferAllocation

    var errorDescription: String? {
        switch self {
        case .invalidRange: return "Invalid trim range"
        case .bufferAllocation: return "Buffer allocation failed"
        }
    }
}

/// Trim, normalise and fade, each writing a whole new file.
enum AudioEditor {
    /// Writes the range to a new file beside the source ("name.ext" becomes "name-trim.ext").
    static func trim(_ url: URL, start: TimeInterval, end: TimeInterval) throws -> URL {
        guard end - start >= 0.1 else { throw AudioEditorError.invalidRange }
        let file = try AVAudioFile(forReading: url)
        let rate = file.processingFormat.sampleRate
        let first = AVAudioFramePosition(start * rate)
        let count = AVAudioFrameCount(max(0, min(file.length, AVAudioFramePosition(end * rate)) - first))
        guard count > 0 else { throw AudioEditorError.invalidRange }
        guard let buffer = AVAudioPCMBuffer(pcmFormat: file.processingFormat, frameCapacity: count) else {
            throw AudioEditorError.bufferAllocation
        }
        file.framePosition = first
        try file.read(into: buffer, frameCount: count)
        let name = url.lastPathComponent.replacingOccurrences(of: ".", with: "-trim.")
        let target = url.deletingLastPathComponent().appendingPathComponent(name)
        try write(buffer, like: file, to: target)
        return target
    }

    /// Scales so that the highest sample becomes 0.95.
    static func normalize(_ url: URL) throws {
        try rewrite(url, prefix: "norm-") { buffer in
            var peak: Float = 0
            forEachSample(buffer) { sample, _, _ in peak = max(peak, abs(sample)) }
            guard peak > 0 else { return }
            let gain = 0.95 / peak
            forEachSample(buffer) { sample, _, _ in sample *= gain }
        }
    }

    /// Linear fade in and out over 0.5 s each.
    static func fade(_ url: URL) throws {
        try rewrite(url, prefix: "fade-") { buffer in
            let frames = Int(buffer.frameLength)
            let fadeFrames = max(1, min(frames / 2, Int(0.5 * buffer.format.sampleRate)))
            forEachSample(buffer) { sample, frame, _ in
                if frame < fadeFrames { sample *= Float(frame) / Float(fadeFrames) }
                let fromEnd = frames - 1 - frame
                if fromEnd < fadeFrames { sample *= Float(fromEnd) / Float(fadeFrames) }
            }
        }
    }

    private static func rewrite(_ url: URL, prefix: String, _ change: (AVAudioPCMBuffer) -> Void) throws {
        let file = try AVAudioFile(forReading: url)
        guard let buffer = AVAudioPCMBuffer(pcmFormat: file.processingFormat,
                                            frameCapacity: AVAudioFrameCount(file.length)) else {
            throw AudioEditorError.bufferAllocation
        }
        try file.read(into: buffer)
        change(buffer)
        let temporary = url.deletingLastPathComponent().appendingPathComponent(prefix + url.lastPathComponent)
        try write(buffer, like: file, to: temporary)
        _ = try FileManager.default.replaceItemAt(url, withItemAt: temporary)
    }

    private static func write(_ buffer: AVAudioPCMBuffer, like source: AVAudioFile, to url: URL) throws {
        try? FileManager.default.removeItem(at: url)
        let output = try AVAudioFile(forWriting: url, settings: source.fileFormat.settings,
                                     commonFormat: source.processingFormat.commonFormat,
                                     interleaved: source.processingFormat.isInterleaved)
        try output.write(from: buffer)
    }

    private static func forEachSample(_ buffer: AVAudioPCMBuffer, _ body: (inout Float, Int, Int) -> Void) {
        guard let channels = buffer.floatChannelData else { return }
        for channel in 0..<Int(buffer.format.channelCount) {
            for frame in 0..<Int(buffer.frameLength) {
                body(&channels[channel][frame], frame, channel)
            }
        }
    }
}
