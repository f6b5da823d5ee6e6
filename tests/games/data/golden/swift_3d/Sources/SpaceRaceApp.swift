import SwiftUI

@main
struct SpaceRaceApp: App {
    var body: some Scene {
        WindowGroup {
            GameView()
        }
    }
}
