import SwiftUI

struct ContentView: View {
    /// Simulated flight time and how much faster than real time it plays.
    private static let flightHours = 72.0
    private static let speed = 8.0

    @State private var launchDate = Date()
    @State private var progress = 0.0
    @State private var isFlying = false

    private let timer = Timer.publish(every: 0.05, on: .main, in: .common).autoconnect()

    var body: some View {
        VStack(alignment: .leading, spacing: 14) {
            Text("Moon Flight Simulator")
                .font(.largeTitle.bold())
                .foregroundColor(.white)

            DatePicker("Launch", selection: $launchDate)
                .datePickerStyle(.compact)
                .foregroundColor(.white)

            TrajectoryView(progress: progress)
                .frame(height: 220)

            HStack(spacing: 28) {
                stat("Distance", "384,400 km")
                stat("Cruise", "~3,666 km/h")
                stat("ETA", String(format: "%.0f h", (1 - progress) * Self.flightHours))
            }

            HStack {
                Button(isFlying ? "Pause" : "Play", action: togglePlay)
                Button("Reset", action: reset)
            }

            Text(statusLine)
                .foregroundColor(.white.opacity(0.8))
        }
        .padding(20)
        .frame(minWidth: 520, minHeight: 480)
        .background(
            LinearGradient(colors: [Color(red: 0.02, green: 0.04, blue: 0.12), .black],
                           startPoint: .top, endPoint: .bottom)
        )
        .onReceive(timer) { _ in advance() }
    }

    private var statusLine: String {
        if progress >= 1 {
            return "Lunar arrival — launch \(launchDate.formatted(date: .abbreviated, time: .shortened))"
        }
        if isFlying {
            return String(format: "In transit — %.1f h · %.0f%%", progress * Self.flightHours, progress * 100)
        }
        if progress > 0 {
            return String(format: "Paused at %.0f%% — tap Play to continue", progress * 100)
        }
        return "Tap Play to fly Earth → Moon"
    }

    private func stat(_ title: String, _ value: String) -> some View {
        VStack(alignment: .leading) {
            Text(title).font(.caption).foregroundColor(.gray)
            Text(value).font(.headline).foregroundColor(.white)
        }
    }

    private func togglePlay() {
        if !isFlying && progress >= 1 {
            progress = 0
        }
        isFlying.toggle()
    }

    private func reset() {
        isFlying = false
        progress = 0
    }

    private func advance() {
        guard isFlying else { return }
        progress = min(1, progress + 0.05 / (Self.flightHours * 3600) * Self.speed)
        if progress >= 1 {
            isFlying = false
        }
    }
}
