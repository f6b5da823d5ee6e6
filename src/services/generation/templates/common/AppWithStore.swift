import SwiftUI

@main
struct __STRUCT__App: App {
    @StateObject private var __STORE_VAR__ = __STORE_TYPE__()

    var body: some Scene {
        WindowGroup {
            ContentView()
                .environmentObject(__STORE_VAR__)
                .frame(minWidth: __MIN_WIDTH__, minHeight: __MIN_HEIGHT__)
        }
    }
}
