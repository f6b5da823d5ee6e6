#include "platform/Utf8StreamDecoder.h"

namespace {

// Length of `bytes` without a multi-byte sequence that is still cut off at its end.
qsizetype completeLength(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype i = size - 1; i >= 0 && i >= size - 4; --i) {
        const auto byte = uchar(bytes.at(i));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead byte
        if (byte < 0xC0)
            return size;
        const qsizetype expected = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return size - i < expected ? i : size;
    }
    return size;
}

} // namespace

QString Utf8StreamDecoder::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    m_tail = (m_tail + bytes.right(4)).right(4);
    return m_decoder.decode(bytes);
}

QString Utf8StreamDecoder::finish()
{
    const bool cutOff = completeLength(m_tail) < m_tail.size();
    m_tail.clear();
    m_cutOff = m_cutOff || cutOff;
    return cutOff ? QString(QChar::ReplacementCharacter) : QString();
}
