// The Orvane push-to-talk radio for iOS and macOS: a themed radio body, channel browsing
// and settings, recording while the push-to-talk button is held.

#include "services/generation/ProjectScaffolderGenerators.h"

namespace ProjectScaffolder {

namespace {

// Builds the file set of a SwiftUI radio app: fixed Swift sources sit in raw string constants, and
// orvaneApp adds the project spec, the app entry and the build script. In the generated app the
// entry owns one OrvaneRadioState and passes it down as an environment object, so the radio,
// browse and settings tabs share it. Holding the talk button runs begin and end in the shell view,
// which drive OrvaneAudio and the status line. The constants go out verbatim, while the entry and
// the script get __TYPE__ filled in. Nothing is written to disk here; the caller receives paths
// and texts.
const char* const kOrvaneTheme = R"~(import SwiftUI

// One face plate of the radio: its name and the colours of body, display and buttons.
struct OrvaneTheme: Identifiable, Hashable {
    let id: String
    let name: String
    let emoji: String
    let bodyTop: Color
    let bodyBottom: Color
    let displayBackground: Color
    let displayText: Color
    let accent: Color
    let pttTop: Color
    let pttBottom: Color

    static let catalogue: [OrvaneTheme] = [
        OrvaneTheme(id: "classic", name: "Classic Radio", emoji: "📻",
                    bodyTop: Color(white: 0.55), bodyBottom: Color(white: 0.35),
                    displayBackground: .black, displayText: .green, accent: .orange,
                    pttTop: .orange, pttBottom: .red),
        OrvaneTheme(id: "cyber", name: "Cyber Future", emoji: "🛸",
                    bodyTop: Color(red: 0.05, green: 0.08, blue: 0.25), bodyBottom: Color(red: 0.02, green: 0.03, blue: 0.12),
                    displayBackground: Color(red: 0.03, green: 0.06, blue: 0.2), displayText: .cyan, accent: .purple,
                    pttTop: .purple, pttBottom: .blue),
    ]
}
)~";

// The starting theme is catalogue[0], so the catalogue must keep at least one entry. Band 42 with
// sub-channel 100 reads "042.100"; %03d is a minimum width, so band 1000 would read "1000.001".
// Each channel value gets a fresh UUID, so two channels on the same frequency stay separate rows
// in a list. joinChannel sets 1 to 8 listeners, never 0, and the shell view relies on that to
// return to CONNECTED after a transmission.
const char* const kOrvaneModels = R"~(import SwiftUI

struct OrvaneChannel: Identifiable, Hashable {
    let id = UUID()
    let frequency: String
    let title: String
    let users: Int
    let badge: String
}

// The radio's state: the tuned band and sub-channel, the status line and the channels.
@MainActor
final class OrvaneRadioState: ObservableObject {
    @Published var theme: OrvaneTheme = OrvaneTheme.catalogue[0]
    @Published var band = 1
    @Published var subChannel = 1
    @Published var frequencyDisplay = "001.001"
    @Published var status = "STANDBY"
    @Published var listeners = 0
    @Published var displayName = "Operator"
    @Published var channels: [OrvaneChannel] = [
        OrvaneChannel(frequency: "001.001", title: "Home", users: 3, badge: "Home"),
        OrvaneChannel(frequency: "042.100", title: "Park Chat", users: 12, badge: "Listed"),
    ]

    // The display reads band and sub-channel as three digits each.
    func refreshFrequency() {
        frequencyDisplay = String(format: "%03d.%03d", band, subChannel)
    }

    // Joining connects at once; the listener count stands in for the server's.
    func joinChannel() {
        refreshFrequency()
        status = "CONNECTED"
        listeners = Int.random(in: 1...8)
    }
}
)~";

// Each press records to the same temporary file, so only the latest clip is kept. stopRecording
// stops the recorder before it reads the file, because stopping is what completes it; an
// unreadable file ends the call with neither callback nor playback. Playback runs from the loaded
// data, not from the file, so a new press can reuse the path. The player is a property because a
// local one would be released before the clip had sounded. Permission answers can arrive on
// another thread, hence the hop to the main actor before errorText changes.
const char* const kOrvaneAudio = R"~(import AVFoundation
import Foundation

// Records while push-to-talk is held and plays the clip back once on release.
@MainActor
final class OrvaneAudio: ObservableObject {
    @Published var errorText: String?
    var onClip: ((Data) -> Void)?
    private var recorder: AVAudioRecorder?
    private var player: AVAudioPlayer?
    private let clipURL = FileManager.default.temporaryDirectory.appendingPathComponent("orvane-clip.m4a")

    // Asks once; a refusal is shown instead of failing silently on the first press.
    func requestPermission() {
        #if os(iOS)
        AVAudioApplication.requestRecordPermission { granted in
            Task { @MainActor in if !granted { self.errorText = "Microphone access denied." } }
        }
        #else
        AVCaptureDevice.requestAccess(for: .audio) { granted in
            Task { @MainActor in if !granted { self.errorText = "Microphone access denied." } }
        }
        #endif
    }

    // AAC, 44.1 kHz mono: small clips that still carry a voice clearly.
    func startRecording() {
        #if os(iOS)
        let session = AVAudioSession.sharedInstance()
        try? session.setCategory(.playAndRecord, mode: .voiceChat,
                                 options: [.defaultToSpeaker, .allowBluetooth, .mixWithOthers])
        try? session.setActive(true)
        #endif
        let settings: [String: Any] = [
            AVFormatIDKey: Int(kAudioFormatMPEG4AAC),
            AVSampleRateKey: 44_100,
            AVNumberOfChannelsKey: 1,
            AVEncoderAudioQualityKey: AVAudioQuality.medium.rawValue,
        ]
        do {
            recorder = try AVAudioRecorder(url: clipURL, settings: settings)
            recorder?.record()
        } catch {
            errorText = "Could not start recording."
        }
    }

    // Hands the clip on and plays it back once, so the sender hears what went out.
    func stopRecording() {
        recorder?.stop()
        recorder = nil
        guard let data = try? Data(contentsOf: clipURL) else { return }
        onClip?(data)
        player = try? AVAudioPlayer(data: data)
        player?.play()
    }
}
)~";

// A drag with minimum distance 0 fires on touch down, so it serves as press and release. It
// reports many changes per press, and macOS adds a long-press gesture, so begin and end both test
// transmitting: the first call acts and repeats do nothing. Before a join listeners is 0 and
// release shows STANDBY; afterwards it shows CONNECTED. The steppers stop at 1 for the band and 0
// for the sub-channel. The ~ in the raw string delimiter is needed because Swift interpolation
// contains a parenthesis followed by a quote, which would end a plain raw string.
const char* const kOrvaneShellView = R"~(import SwiftUI

// The radio body: display, tuners, grille and the push-to-talk button.
struct OrvaneShellView: View {
    @EnvironmentObject var radio: OrvaneRadioState
    @ObservedObject var audio: OrvaneAudio
    @State private var transmitting = false
    var onChat: () -> Void = {}

    var body: some View {
        VStack(spacing: 14) {
            VStack(spacing: 4) {
                Text(radio.frequencyDisplay)
                    .font(.system(size: 28, weight: .bold, design: .monospaced))
                Text(radio.status).font(.caption)
            }
            .foregroundStyle(radio.theme.displayText)
            .frame(maxWidth: .infinity)
            .padding()
            .background(radio.theme.displayBackground, in: RoundedRectangle(cornerRadius: 10))

            HStack {
                tuner("BAND", value: $radio.band, minimum: 1)
                tuner("SUB", value: $radio.subChannel, minimum: 0)
                Button("JOIN CH") { radio.joinChannel() }
                    .buttonStyle(.borderedProminent).tint(radio.theme.accent)
            }

            LazyVGrid(columns: Array(repeating: GridItem(.fixed(8)), count: 8), spacing: 6) {
                ForEach(0..<32, id: \.self) { _ in Circle().fill(.black.opacity(0.5)).frame(width: 6, height: 6) }
            }

            Button("CHAT", action: onChat).buttonStyle(.bordered)

            Circle()
                .fill(LinearGradient(colors: [radio.theme.pttTop, radio.theme.pttBottom], startPoint: .top, endPoint: .bottom))
                .frame(width: 88, height: 88)
                .overlay(Text(transmitting ? "TX…" : "PTT").font(.headline).foregroundStyle(.white))
                .gesture(DragGesture(minimumDistance: 0)
                    .onChanged { _ in if !transmitting { begin() } }
                    .onEnded { _ in end() })
                #if os(macOS)
                .onLongPressGesture(minimumDuration: 0.2, pressing: { pressing in pressing ? begin() : end() }, perform: {})
                #endif
        }
        .padding()
        .background(LinearGradient(colors: [radio.theme.bodyTop, radio.theme.bodyBottom], startPoint: .top, endPoint: .bottom),
                    in: RoundedRectangle(cornerRadius: 24))
    }

    // A labelled stepper that retunes the display on every change.
    private func tuner(_ label: String, value: Binding<Int>, minimum: Int) -> some View {
        VStack {
            Text(label).font(.caption2)
            HStack {
                Button("−") { value.wrappedValue = max(minimum, value.wrappedValue - 1); radio.refreshFrequency() }
                Text("\(value.wrappedValue)").monospacedDigit()
                Button("+") { value.wrappedValue += 1; radio.refreshFrequency() }
            }
        }
    }

    // Transmitting lasts exactly as long as the button is held.
    private func begin() {
        guard !transmitting else { return }
        transmitting = true
        radio.status = "TRANSMIT"
        audio.startRecording()
    }

    // Back to connected when anyone listens, else standby.
    private func end() {
        guard transmitting else { return }
        transmitting = false
        audio.stopRecording()
        radio.status = radio.listeners > 0 ? "CONNECTED" : "STANDBY"
    }
}
)~";

// This tab owns OrvaneAudio as a StateObject, so the recorder survives redraws, while the shell
// view merely observes it. Permission is requested on appearing, ahead of the first press, and a
// refusal comes back through errorText as the red line under the radio. The display text is
// rebuilt at the same moment, so it agrees with band and sub-channel even if their starting values
// are changed.
const char* const kOrvaneRadioTab = R"~(import SwiftUI

struct RadioTabView: View {
    @EnvironmentObject var radio: OrvaneRadioState
    @StateObject private var audio = OrvaneAudio()
    @State private var showChat = false

    var body: some View {
        ScrollView {
            VStack(spacing: 16) {
                HStack {
                    ForEach(["HOME", "MY CH", "ADD", "SETUP"], id: \.self) { title in
                        Button(title) {}.buttonStyle(.bordered)
                    }
                }
                OrvaneShellView(audio: audio, onChat: { showChat = true })
                Text("Listeners: \(radio.listeners)").font(.footnote)
                if let error = audio.errorText { Text(error).foregroundStyle(.red) }
            }
            .padding()
        }
        .sheet(isPresented: $showChat) {
            VStack(spacing: 12) {
                Text("Channel chat").font(.headline)
                Text("Chat arrives with the channel server.").foregroundStyle(.secondary)
                Button("Close") { showChat = false }
            }
            .padding()
        }
        .onAppear {
            audio.requestPermission()
            radio.refreshFrequency()
        }
    }
}
)~";

// An empty search returns the whole list. Otherwise a channel stays if its title contains the text
// in either case or its frequency contains it literally: "park" and "042" both find Park Chat,
// while "001" finds Home. The list follows changes to radio.channels because the filter is
// computed on each redraw, not stored.
const char* const kOrvaneBrowseTab = R"~(import SwiftUI

struct BrowseTabView: View {
    @EnvironmentObject var radio: OrvaneRadioState
    @State private var segment = "Public"
    @State private var search = ""

    private var filtered: [OrvaneChannel] {
        search.isEmpty ? radio.channels
            : radio.channels.filter { $0.title.localizedCaseInsensitiveContains(search) || $0.frequency.contains(search) }
    }

    var body: some View {
        VStack {
            Picker("", selection: $segment) {
                ForEach(["Public", "Users", "Commercial"], id: \.self) { Text($0) }
            }
            .pickerStyle(.segmented)
            TextField("Frequency or name", text: $search).textFieldStyle(.roundedBorder)
            List(filtered) { channel in
                HStack {
                    Text(channel.frequency).monospaced()
                    Text(channel.title)
                    Spacer()
                    Text(channel.badge).font(.caption).foregroundStyle(.secondary)
                    Text("\(channel.users)").monospacedDigit()
                }
            }
        }
        .padding()
    }
}
)~";

// The picker writes straight into the shared state, so the radio changes its colours at once. Each
// tag must have exactly the type of the selection, OrvaneTheme; tagging with the id string would
// leave the picker without a matching row. Theme and display name live in memory for as long as
// the app runs.
const char* const kOrvaneSettingsTab = R"~(import SwiftUI

struct SettingsTabView: View {
    @EnvironmentObject var radio: OrvaneRadioState

    var body: some View {
        Form {
            Picker("Face plate", selection: $radio.theme) {
                ForEach(OrvaneTheme.catalogue) { theme in Text("\(theme.emoji) \(theme.name)").tag(theme) }
            }
            TextField("Display name", text: $radio.displayName)
            LabeledContent("Own frequency", value: radio.frequencyDisplay)
            LabeledContent("Server", value: "Online (stub)")
        }
        .padding()
    }
}
)~";

// The tabs receive nothing from here: they read OrvaneRadioState from the environment that the app
// entry sets. Showing this view without that environment object stops the app as soon as a tab
// reads it.
const char* const kOrvaneContentView = R"~(import SwiftUI

struct ContentView: View {
    var body: some View {
        TabView {
            RadioTabView().tabItem { Label("Radio", systemImage: "dot.radiowaves.left.and.right") }
            BrowseTabView().tabItem { Label("Browse", systemImage: "list.bullet") }
            SettingsTabView().tabItem { Label("Settings", systemImage: "gearshape") }
        }
    }
}
)~";

} // namespace

// The name feeds the bundle identifier and display goes into the project spec. structName is
// pasted into Swift code, a file name and the build commands, so it must already be a valid Swift
// identifier; "Radio" gives struct RadioApp in Sources/RadioApp.swift.
ProjectFileSet orvaneApp(const QString& name, const QString& display, const QString& structName)
{
    // These are YAML fragments for the project spec, so their leading spaces are part of the
    // meaning. The iOS version appears twice and the macOS version three times, and they have to
    // change together. iOS cannot go below 17.0 while OrvaneAudio calls AVAudioApplication, which
    // first appears there.
    const XcodegenApp app{"    iOS: \"17.0\"\n    macOS: \"14.0\"\n",
                          "    supportedDestinations: [iOS, macOS]\n"
                          "    deploymentTarget:\n"
                          "      iOS: \"17.0\"\n"
                          "      macOS: \"14.0\"\n",
                          "1,2", "        MACOSX_DEPLOYMENT_TARGET: \"14.0\"\n"};
    // The bundle identifier is derived from name, not from display, so a new title alone leaves
    // the app's identity unchanged.
    const QString yml = xcodegenAppYml(app, structName, bundleIdentifier(name), display);
    // StateObject keeps one radio state for the life of the app; creating it inside a tab would
    // give that tab a state of its own.
    const QString entry = fillTemplate(R"~(import SwiftUI

@main
struct __TYPE__App: App {
    @StateObject private var radio = OrvaneRadioState()

    var body: some Scene {
        WindowGroup {
            ContentView()
                .environmentObject(radio)
        }
    }
}
)~",
                                       {{"__TYPE__", structName}});
    // The script changes to its own folder first, so it can be started from anywhere. xcodegen has
    // to run before xcodebuild because it creates the project that is built. With set -e a failed
    // step ends the script, so the closing OK line means both builds passed. The scheme has to
    // match the target name in project.yml, which is why both are given structName.
    const QString build = fillTemplate(R"~(#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")"
xcodegen generate
echo "Building macOS…"
xcodebuild -scheme __TYPE__ -destination 'platform=macOS' -configuration Release build
echo "Building iOS Simulator…"
xcodebuild -scheme __TYPE__ -destination 'generic/platform=iOS Simulator' -configuration Release build
echo "✅ Orvane macOS + iOS build OK"
)~",
                                       {{"__TYPE__", structName}});
    // The sources hold emoji, an ellipsis and a true minus sign, so they must be decoded as UTF-8;
    // Latin-1 would garble them. The file names are plain ASCII, where Latin-1 is enough.
    auto source = [](const char* file, const char* text) {
        return ProjectFile{QStringLiteral("Sources/") + QLatin1String(file), QString::fromUtf8(text)};
    };
    // build.sh lies beside project.yml because xcodegen looks for its spec in the current folder,
    // which the script sets to its own.
    return {
        {QStringLiteral("project.yml"), yml},
        {QStringLiteral("Sources/") + structName + QStringLiteral("App.swift"), entry},
        source("OrvaneTheme.swift", kOrvaneTheme),
        source("OrvaneModels.swift", kOrvaneModels),
        source("OrvaneAudio.swift", kOrvaneAudio),
        source("OrvaneShellView.swift", kOrvaneShellView),
        source("RadioTabView.swift", kOrvaneRadioTab),
        source("BrowseTabView.swift", kOrvaneBrowseTab),
        source("SettingsTabView.swift", kOrvaneSettingsTab),
        source("ContentView.swift", kOrvaneContentView),
        {QStringLiteral("build.sh"), build},
    };
}

} // namespace ProjectScaffolder
