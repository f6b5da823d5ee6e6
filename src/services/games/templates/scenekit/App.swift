import SwiftUI

@main
struct __SWIFT_TYPE__App: App {
    var body: some Scene {
        WindowGroup {
            GameView()
        }
    }
}
