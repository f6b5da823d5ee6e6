import AppKit
import AVFoundation
import UniformTypeIdentifiers

enum ExportPreset: String, CaseIterable, Identifiable {
    case voiceM4A = "Voice M4A"
    case podcastM4A = "Podcast M4A"
    case studioWAV = "Studio WAV"
    case hiResWAV = "Hi-Res WAV"

    var id: String { rawValue }
    var fileExtension: String { self == .voiceM4A || self == .podcastM4A ? "m4a" : "wav" }

    var settings: [String: Any] {
        switch self {
        case .voiceM4A:
            return [AVFormatIDKey: kAudioFormatMPEG4AAC, AVSampleRateKey: 44_100.0, AVNumberOfChannelsKey: 1]
        case .podcastM4A:
            return [AVFormatIDKey: kAudioFormatMPEG4AAC, AVSampleRateKey: 48_000.0, AVNumberOfChannelsKey: 1]
        case .studioWAV:
            return [AVFormatIDKey: kAudioFormatLinearPCM, AVSampleRateKey: 48_000.0, AVNumberOfChannelsKey: 2,
                    AVLinearPCMBitDepthKey: 16, AVLinearPCMIsFloatKey: false, AVLinearPCMIsBigEndianKey: false]
        case .hiResWAV:
            return [AVFormatIDKey: kAudioFormatLinearPCM, AVSampleRateKey: 96_000.0, AVNumberOfChannelsKey: 2,
                    AVLinearPCMBitDepthKey: 24, AVLinearPCMIsFloatKey: false, AVLinearPCMIsBigEndianKey: false]
        }
    }
}

enum ExportService {
    /// Asks where to save, converts and answers with the message for the status line.
    static func export(_ item: RecordingItem, from url: URL, preset: ExportPreset) -> String? {
        let panel = NSSavePanel()
        panel.nameFieldStringValue = item.title + "." + preset.fileExtension
        panel.allowedContentTypes = [preset.fileExtension == "m4a" ? .mpeg4Audio : .wav]
        guard panel.runModal() == .OK, let target = panel.url else { return nil }
        do {
            try convert(url, to: target, settings: preset.settings)
            return "Exported " + target.lastPathComponent + " · " + preset.rawValue
        } catch {
            return "Export failed: " + error.localizedDescription
        }
    }

    static func convert(_ source: URL, to target: URL, settings: [String: Any]) throws {
        let input = try AVAudioFile(forReading: source)
        try? FileManager.default.removeItem(at: target)
        let output = try AVAudioFile(forWriting: target, settings: settings)
        guard let converter = AVAudioConverter(from: input.processingFormat, to: output.processingFormat),
              let inBuffer = AVAudioPCMBuffer(pcmFormat: input.processingFormat, frameCapacity: 4096) else {
            throw AudioEditorError.bufferAllocation
        }
        let ratio = output.processingFormat.sampleRate / input.processingFormat.sampleRate
        let outCapacity = AVAudioFrameCount(4096 * ratio) + 1024
        while true {
            try input.read(into: inBuffer, frameCount: 4096)
            if inBuffer.frameLength == 0 { break }
            guard let outBuffer = AVAudioPCMBuffer(pcmFormat: output.processingFormat, frameCapacity: outCapacity) else {
                throw AudioEditorError.bufferAllocation
            }
            var consumed = false
            var conversionError: NSError?
            converter.convert(to: outBuffer, error: &conversionError) { _, status in
                if consumed {
                    status.pointee = .noDataNow
                    return nil
                }
                consumed = true
                status.pointee = .haveData
                return inBuffer
            }
            if let conversionError { throw conversionError }
            try output.write(from: outBuffer)
        }
    }
}
