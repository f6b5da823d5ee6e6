import AVFoundation
import Foundation

/// Records to a file at the chosen quality, publishing a live level and a rolling row of
/// level bars. Keeps the system from idle sleep while it records.
final class ProRecordingEngine: NSObject, ObservableObject, AVAudioRecorderDelegate {
    static let barCount = 128

    @Published private(set) var isRecording = false
    @Published private(set) var isPaused = false
    @Published private(set) var level: Double = 0.02
    @Published private(set) var bars: [Double] = Array(repeating: 0.02, count: ProRecordingEngine.barCount)
    @Published private(set) var elapsed: TimeInterval = 0
    @Published private(set) var status = "Ready"
    @Published private(set) var lastDecibels: Double = -160

    private var recorder: AVAudioRecorder?
    private var meterTimer: Timer?
    private var activity: NSObjectProtocol?
    private(set) var currentURL: URL?
    private var quality: RecordingQuality = .voice

    func start(url: URL, quality: RecordingQuality) {
        self.quality = quality
        switch AVCaptureDevice.authorizationStatus(for: .audio) {
        case .authorized:
            begin(url: url)
        case .notDetermined:
            AVCaptureDevice.requestAccess(for: .audio) { granted in
                DispatchQueue.main.async {
                    if granted { self.begin(url: url) } else { self.status = "Failed to start recorder" }
                }
            }
        default:
            status = "Failed to start recorder"
        }
    }

    private func begin(url: URL) {
        do {
            let recorder = try AVAudioRecorder(url: url, settings: quality.recorderSettings)
            recorder.delegate = self
            recorder.isMeteringEnabled = true
            guard recorder.record() else {
                status = "Failed to start recorder"
                return
            }
            self.recorder = recorder
            currentURL = url
            isRecording = true
            isPaused = false
            status = "Recording · " + quality.summary
            activity = ProcessInfo.processInfo.beginActivity(options: [.idleSystemSleepDisabled, .userInitiated],
                                                             reason: "Recording audio")
            meterTimer = Timer.scheduledTimer(withTimeInterval: 0.04, repeats: true) { [weak self] _ in
                self?.updateMeters()
            }
        } catch {
            status = "Failed to start recorder"
        }
    }

    func pause() {
        guard isRecording, !isPaused else { return }
        recorder?.pause()
        isPaused = true
        status = "Paused"
    }

    func resume() {
        guard isRecording, isPaused else { return }
        recorder?.record()
        isPaused = false
        status = "Recording · " + quality.summary
    }

    /// Stops and returns the file with its duration; recordings of 0.2 s or less are dropped.
    func stop() -> (url: URL, duration: TimeInterval)? {
        guard let recorder else { return nil }
        let duration = recorder.currentTime
        recorder.stop()
        self.recorder = nil
        meterTimer?.invalidate()
        meterTimer = nil
        if let activity { ProcessInfo.processInfo.endActivity(activity) }
        activity = nil
        isRecording = false
        isPaused = false
        level = 0.02
        guard let url = currentURL, duration > 0.2 else {
            if let url = currentURL { try? FileManager.default.removeItem(at: url) }
            status = "Ready"
            return nil
        }
        status = "Saved " + String(format: "%d:%02d", Int(duration) / 60, Int(duration) % 60)
        return (url, duration)
    }

    private func updateMeters() {
        guard let recorder else { return }
        recorder.updateMeters()
        let decibels = Double(recorder.averagePower(forChannel: 0))
        lastDecibels = decibels
        level = min(1, max(0.02, (decibels + 55) / 55))
        bars.removeFirst()
        bars.append(level)
        elapsed = recorder.currentTime
    }
}
