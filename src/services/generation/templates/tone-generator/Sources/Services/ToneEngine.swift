import AVFoundation

/// One tone channel: its own audio engine with a generating source node and a 3-band
/// equaliser for the filters. The frequency can change while it plays.
final class ToneEngine {
    private let engine = AVAudioEngine()
    private let equalizer = AVAudioUnitEQ(numberOfBands: 3)
    private var source: AVAudioSourceNode?
    private let lock = NSLock()
    private let amplitude: Float = 0.22
    private var frequency = 440.0
    private var waveform: Waveform = .sine
    private var phase = 0.0
    private var sampleRate = 44_100.0

    private(set) var isPlaying = false

    func setFrequency(_ hertz: Double) {
        lock.lock()
        frequency = hertz
        lock.unlock()
    }

    func start(frequency: Double, waveform: Waveform, filter: AudioFilterKind) throws {
        stop()
        setFrequency(frequency)
        lock.lock()
        self.waveform = waveform
        lock.unlock()

        let outputRate = engine.outputNode.outputFormat(forBus: 0).sampleRate
        sampleRate = outputRate > 0 ? outputRate : 44_100
        guard let format = AVAudioFormat(standardFormatWithSampleRate: sampleRate, channels: 1) else { return }

        let node = AVAudioSourceNode { [weak self] _, _, frameCount, audioBufferList -> OSStatus in
            guard let self else { return noErr }
            self.render(frameCount: Int(frameCount), into: UnsafeMutableAudioBufferListPointer(audioBufferList))
            return noErr
        }
        configure(filter)
        engine.attach(node)
        engine.attach(equalizer)
        engine.connect(node, to: equalizer, format: format)
        engine.connect(equalizer, to: engine.mainMixerNode, format: format)
        source = node
        try engine.start()
        isPlaying = true
    }

    func stop() {
        guard let node = source else { return }
        engine.stop()
        engine.detach(node)
        engine.detach(equalizer)
        source = nil
        phase = 0
        isPlaying = false
    }

    private func render(frameCount: Int, into buffers: UnsafeMutableAudioBufferListPointer) {
        lock.lock()
        let step = 2 * Double.pi * frequency / sampleRate
        let wave = waveform
        lock.unlock()
        for frame in 0..<frameCount {
            let sample = Float(wave.sample(at: phase)) * amplitude
            phase += step
            if phase >= 2 * Double.pi { phase -= 2 * Double.pi }
            for buffer in buffers {
                buffer.mData?.assumingMemoryBound(to: Float.self)[frame] = sample
            }
        }
    }

    private func configure(_ filter: AudioFilterKind) {
        for band in equalizer.bands {
            band.bypass = true
            band.gain = 0
        }
        switch filter {
        case .off:
            break
        case .lowPass:
            setBand(0, .lowPass, 800, gain: 0)
        case .highPass:
            setBand(0, .highPass, 400, gain: 0)
        case .bandPass:
            setBand(0, .bandPass, 880, gain: 0)
        case .warm:
            setBand(0, .lowShelf, 200, gain: 4)
            setBand(1, .parametric, 3000, gain: -2)
        case .bright:
            setBand(0, .highShelf, 4000, gain: 5)
        }
    }

    private func setBand(_ index: Int, _ type: AVAudioUnitEQFilterType, _ hertz: Float, gain: Float) {
        let band = equalizer.bands[index]
        band.filterType = type
        band.frequency = hertz
        band.bandwidth = 1
        band.gain = gain
        band.bypass = false
    }
}
