#include "services/dictation/SpeechPcmConverter.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

int SpeechPcmFormat::bytesPerSample() const
{
    switch (sample) {
    case Sample::UInt8:
        return 1;
    case Sample::Int16:
        return 2;
    case Sample::Int32:
    case Sample::Float:
        return 4;
    }
    return 0;
}

SpeechPcmConverter::SpeechPcmConverter(const SpeechPcmFormat& input)
    : m_format(input)
    , m_frameBytes(input.channels > 0 ? input.bytesPerSample() * input.channels : 0)
    , m_step(input.sampleRate > 0 ? double(input.sampleRate) / kTargetRate : 1.0)
{
}

float SpeechPcmConverter::sampleAt(const char* frame, int channel) const
{
    const char* at = frame + channel * m_format.bytesPerSample();
    switch (m_format.sample) {
    case SpeechPcmFormat::Sample::UInt8:
        return (float(quint8(*at)) - 128.0f) / 128.0f;
    case SpeechPcmFormat::Sample::Int16:
        return float(qFromLittleEndian<qint16>(at)) / 32768.0f;
    case SpeechPcmFormat::Sample::Int32:
        return float(double(qFromLittleEndian<qint32>(at)) / 2147483648.0);
    case SpeechPcmFormat::Sample::Float:
        return qFromLittleEndian<float>(at);
    }
    return 0.0f;
}

QByteArray SpeechPcmConverter::convert(const QByteArray& bytes)
{
    if (m_frameBytes <= 0)
        return {};
    m_pending.append(bytes);
    const qsizetype frames = m_pending.size() / m_frameBytes;
    if (frames == 0)
        return {};

    // One mono value per input frame, the last frame of the piece before first.
    std::vector<float> mono;
    mono.reserve(size_t(frames) + 1);
    if (m_hasPrevious)
        mono.push_back(m_previous);
    const int channels = m_format.channels;
    for (qsizetype i = 0; i < frames; ++i) {
        const char* frame = m_pending.constData() + i * m_frameBytes;
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += sampleAt(frame, c);
        mono.push_back(sum / float(channels));
    }
    m_pending.remove(0, frames * m_frameBytes);

    // Output samples at positions m_position, m_position + step, ... measured from the
    // first value of `mono`; each needs its neighbour to the right.
    QByteArray out;
    out.reserve(qsizetype(double(mono.size()) / m_step + 2) * 2);
    const double last = double(mono.size() - 1);
    while (m_position <= last) {
        const auto left = size_t(m_position);
        const double fraction = m_position - double(left);
        if (fraction > 0 && left + 1 >= mono.size())
            break;
        const float value = fraction > 0 ? float(mono[left] * (1 - fraction) + mono[left + 1] * fraction) : mono[left];
        // The inverse of the 16-bit reading above, so that 16-bit input passes unchanged.
        const auto sample = qint16(std::clamp(std::lround(double(value) * 32768.0), -32768L, 32767L));
        char buffer[2];
        qToLittleEndian(sample, buffer);
        out.append(buffer, 2);
        m_position += m_step;
    }
    // Positions now count from the last value, which leads the next piece.
    m_position -= last;
    m_previous = mono.back();
    m_hasPrevious = true;
    return out;
}
