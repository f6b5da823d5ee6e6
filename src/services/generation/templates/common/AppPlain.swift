import SwiftUI

@main
struct __STRUCT__App: App {
    var body: some Scene {
        WindowGroup {
            ContentView()
        }
    }
}
