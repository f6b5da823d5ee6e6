import AVFoundation

enum AudioContainerFormat: String, CaseIterable, Codable, Identifiable {
    case aac = "AAC"
    case wav = "WAV"
    case pcm = "PCM"

    var id: String { rawValue }
    var fileExtension: String {
        switch self {
        case .aac: return "m4a"
        case .wav: return "wav"
        case .pcm: return "caf"
        }
    }
}

enum ChannelMode: String, CaseIterable, Codable, Identifiable {
    case mono = "Mono"
    case stereo = "Stereo"

    var id: String { rawValue }
    var count: Int { self == .mono ? 1 : 2 }
}

enum BitDepth: Int, CaseIterable, Codable, Identifiable {
    case sixteen = 16
    case twentyFour = 24
    case thirtyTwo = 32

    var id: Int { rawValue }
}

struct RecordingQuality: Codable, Equatable, Hashable {
    var name: String
    var sampleRate: Double
    var format: AudioContainerFormat
    var channels: ChannelMode
    var bitDepth: BitDepth

    static let voice = RecordingQuality(name: "Voice (AAC)", sampleRate: 44_100, format: .aac, channels: .mono, bitDepth: .sixteen)
    static let podcast = RecordingQuality(name: "Podcast (48k)", sampleRate: 48_000, format: .aac, channels: .mono, bitDepth: .sixteen)
    static let studio = RecordingQuality(name: "Studio WAV", sampleRate: 48_000, format: .wav, channels: .stereo, bitDepth: .twentyFour)
    static let hiRes = RecordingQuality(name: "Hi-Res PCM", sampleRate: 96_000, format: .pcm, channels: .stereo, bitDepth: .thirtyTwo)
    static let presets: [RecordingQuality] = [.voice, .podcast, .studio, .hiRes]

    var summary: String {
        let rate = sampleRate / 1000
        let rateText = rate == rate.rounded() ? String(format: "%.0f", rate) : String(format: "%.1f", rate)
        return [rateText + "k", format.rawValue, channels.rawValue, "\(bitDepth.rawValue)-bit"].joined(separator: " · ")
    }

    /// Recorder settings; 24-bit is stored as 32-bit integer samples.
    var recorderSettings: [String: Any] {
        var settings: [String: Any] = [
            AVSampleRateKey: sampleRate,
            AVNumberOfChannelsKey: channels.count,
        ]
        switch format {
        case .aac:
            settings[AVFormatIDKey] = kAudioFormatMPEG4AAC
            settings[AVEncoderAudioQualityKey] = AVAudioQuality.high.rawValue
        case .wav, .pcm:
            settings[AVFormatIDKey] = kAudioFormatLinearPCM
            settings[AVLinearPCMBitDepthKey] = bitDepth == .twentyFour ? 32 : bitDepth.rawValue
            settings[AVLinearPCMIsFloatKey] = format == .pcm && bitDepth == .thirtyTwo
            settings[AVLinearPCMIsBigEndianKey] = false
            settings[AVLinearPCMIsNonInterleaved] = false
        }
        return settings
    }
}
