import Foundation

/// A stub that asks the local Ollama server for a transcription of a recording.
enum AIAnalysisBridge {
    static let endpoint = URL(string: "http://127.0.0.1:11434/api/generate")!

    static func analyze(_ item: RecordingItem) async -> String {
        var request = URLRequest(url: endpoint, timeoutInterval: 5)
        request.httpMethod = "POST"
        request.setValue("application/json", forHTTPHeaderField: "Content-Type")
        let body: [String: Any] = [
            "model": "llama3",
            "prompt": "Transcribe this audio recording.\n[Audio placeholder: \(item.fileName)]",
            "stream": false,
        ]
        request.httpBody = try? JSONSerialization.data(withJSONObject: body)
        do {
            let (data, response) = try await URLSession.shared.data(for: request)
            guard (response as? HTTPURLResponse)?.statusCode == 200 else {
                return "Connect to DUZIVE orchestrator — Ollama unreachable (placeholder)."
            }
            let json = try? JSONSerialization.jsonObject(with: data) as? [String: Any]
            guard let text = json?["response"] as? String else {
                return "Connect to DUZIVE orchestrator — transcription placeholder."
            }
            return text
        } catch {
            return "Connect to DUZIVE orchestrator — " + error.localizedDescription
        }
    }
}
