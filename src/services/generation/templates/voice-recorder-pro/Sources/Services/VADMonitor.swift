import Foundation

/// Energy-threshold voice activity: asks for a pause after 1.2 s of continuous silence
/// and for a resume as soon as the level rises above the threshold again.
final class VADMonitor: ObservableObject {
    enum Action { case pause, resume }

    @Published var isEnabled = false
    @Published var thresholdDecibels: Double = -40
    @Published private(set) var status = ""

    static let silenceSeconds: TimeInterval = 1.2
    private var silentSince: Date?
    private(set) var autoPaused = false

    func evaluate(decibels: Double, now: Date = Date()) -> Action? {
        guard isEnabled else { return nil }
        if decibels < thresholdDecibels {
            if silentSince == nil { silentSince = now }
            if !autoPaused, let since = silentSince, now.timeIntervalSince(since) >= Self.silenceSeconds {
                autoPaused = true
                status = "Auto-paused (silence)"
                return .pause
            }
        } else {
            silentSince = nil
            if autoPaused {
                autoPaused = false
                status = "Auto-resumed (voice)"
                return .resume
            }
        }
        return nil
    }

    func reset() {
        silentSince = nil
        autoPaused = false
        status = ""
    }
}
