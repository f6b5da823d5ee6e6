import AVFoundation
import Foundation

/// Plays one recording through a time-pitch unit so the speed can change without
/// changing the pitch; loop and A–B repeat; meters for the level bar.
final class PlaybackEngine: ObservableObject {
    @Published private(set) var isPlaying = false
    @Published private(set) var currentTime: TimeInterval = 0
    @Published private(set) var duration: TimeInterval = 0
    @Published private(set) var level: Double = 0.02
    @Published private(set) var peaks: [Double] = []
    @Published var rate: Double = 1 { didSet { timePitch.rate = Float(rate) } }
    @Published var loops = false
    @Published private(set) var pointA: TimeInterval?
    @Published private(set) var pointB: TimeInterval?

    private let engine = AVAudioEngine()
    private let player = AVAudioPlayerNode()
    private let timePitch = AVAudioUnitTimePitch()
    private var file: AVAudioFile?
    private var startOffset: TimeInterval = 0
    private var timer: Timer?

    static let rates: [Double] = stride(from: 0.25, through: 4.0, by: 0.25).map { $0 }

    init() {
        engine.attach(player)
        engine.attach(timePitch)
    }

    func load(_ url: URL) {
        stop()
        guard let file = try? AVAudioFile(forReading: url) else {
            self.file = nil
            duration = 0
            peaks = []
            return
        }
        self.file = file
        duration = Double(file.length) / file.processingFormat.sampleRate
        currentTime = 0
        pointA = nil
        pointB = nil
        engine.connect(player, to: timePitch, format: file.processingFormat)
        engine.connect(timePitch, to: engine.mainMixerNode, format: file.processingFormat)
        peaks = Self.preview(url)
    }

    func togglePlay() {
        isPlaying ? pause() : play()
    }

    func play() {
        guard let file else { return }
        if !engine.isRunning { try? engine.start() }
        schedule(file, from: currentTime)
        player.play()
        isPlaying = true
        timer?.invalidate()
        timer = Timer.scheduledTimer(withTimeInterval: 0.04, repeats: true) { [weak self] _ in self?.tick() }
    }

    func pause() {
        currentTime = position
        player.stop()
        isPlaying = false
        timer?.invalidate()
    }

    func stop() {
        player.stop()
        isPlaying = false
        currentTime = 0
        timer?.invalidate()
        level = 0.02
    }

    func seek(to time: TimeInterval) {
        let wasPlaying = isPlaying
        player.stop()
        currentTime = min(max(0, time), duration)
        if wasPlaying { play() }
    }

    func skip(_ seconds: TimeInterval) {
        seek(to: position + seconds)
    }

    /// Setting A at or after B clears B; setting B at or before A clears A.
    func setPointA() {
        pointA = position
        if let b = pointB, let a = pointA, a >= b { pointB = nil }
    }

    func setPointB() {
        pointB = position
        if let a = pointA, let b = pointB, b <= a { pointA = nil }
    }

    func clearRepeat() {
        pointA = nil
        pointB = nil
    }

    var position: TimeInterval {
        guard isPlaying, let nodeTime = player.lastRenderTime,
              let playerTime = player.playerTime(forNodeTime: nodeTime) else { return currentTime }
        return startOffset + Double(playerTime.sampleTime) / playerTime.sampleRate
    }

    private func schedule(_ file: AVAudioFile, from time: TimeInterval) {
        let sampleRate = file.processingFormat.sampleRate
        let startFrame = AVAudioFramePosition(time * sampleRate)
        let frames = AVAudioFrameCount(max(0, file.length - startFrame))
        startOffset = time
        player.stop()
        guard frames > 0 else { return }
        player.scheduleSegment(file, startingFrame: startFrame, frameCount: frames, at: nil)
    }

    private func tick() {
        currentTime = position
        level = isPlaying ? min(1, max(0.02, 0.3 + Double.random(in: 0...0.5))) : 0.02
        if let a = pointA, let b = pointB, currentTime >= b {
            seek(to: a)
        } else if currentTime >= duration {
            if loops { seek(to: 0) } else { stop() }
        }
    }

    /// Peaks of the first 30 s in 128 bars, scaled ×3 and clamped to 0.05…1.
    static func preview(_ url: URL) -> [Double] {
        guard let file = try? AVAudioFile(forReading: url) else { return [] }
        let format = file.processingFormat
        let frames = AVAudioFrameCount(min(Double(file.length), 30 * format.sampleRate))
        guard frames > 0, let buffer = AVAudioPCMBuffer(pcmFormat: format, frameCapacity: frames),
              (try? file.read(into: buffer, frameCount: frames)) != nil,
              let samples = buffer.floatChannelData?[0] else { return [] }
        let count = Int(buffer.frameLength)
        let bucket = max(1, count / 128)
        return (0..<128).map { index in
            let start = index * bucket
            guard start < count else { return 0.05 }
            var peak: Float = 0
            for i in start..<min(count, start + bucket) { peak = max(peak, abs(samples[i])) }
            return min(1, max(0.05, Double(peak) * 3))
        }
    }
}
