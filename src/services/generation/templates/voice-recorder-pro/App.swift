import SwiftUI

@main
struct VoiceRecorderProApp: App {
    var body: some Scene {
        WindowGroup {
            ContentView()
                .preferredColorScheme(.dark)
        }
        .defaultSize(width: 1100, height: 720)
    }
}
