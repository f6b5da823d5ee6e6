#include "platform/Utf8File.h"

#include "platform/AtomicFileWriter.h"
#include "platform/BoundedFile.h"

#include <QStringDecoder>

namespace Utf8File {

std::optional<QString> read(const QString& path, qint64 maxBytes)
{
    const auto bytes = BoundedFile::read(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    return decode(*bytes);
}

std::optional<QString> decode(const QByteArray& bytes)
{
    // Stateless: the whole file is one chunk, so a sequence cut off at its end is an
    // error rather than a remainder kept for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> writeAtomically(const QString& path, const QString& text)
{
    const tl::expected<void, QString> written = AtomicFileWriter::write(path, text.toUtf8(), AtomicFileWriter::Mode::Shared);
    return written ? std::nullopt : std::optional<QString>(written.error());
}

} // namespace Utf8File
