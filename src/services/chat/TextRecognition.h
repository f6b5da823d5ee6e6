#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

class CancelToken;
class QImage;

// On-device text recognition of a bitmap through the tesseract command (run with an
// argument list, never a shell). Blocking; for worker threads.
namespace TextRecognition {

struct Result {
    bool ok = false;
    QStringList lines; // the recognised lines in reading order, blank ones left out
    QString error;     // what went wrong when !ok
};

Result recognize(const QImage& image, const CancelToken* cancel = nullptr,
                 std::chrono::milliseconds timeLimit = std::chrono::seconds(120));

} // namespace TextRecognition
