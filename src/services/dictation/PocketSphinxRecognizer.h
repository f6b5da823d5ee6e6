#pragma once

#include "services/dictation/SpeechRecognizer.h"

#include <QStringList>

// Offline recognition with pocketsphinx and its US-English model. Each task loads the
// model and decodes on the work pool, reporting a partial result whenever the best
// hypothesis changes and a final one when the audio ends.
class PocketSphinxRecognizer final : public SpeechRecognizer {
public:
    // The model folder of the system's pocketsphinx (holding "en-us/").
    static QString defaultModelDir();
    // A recogniser for the first of `preferredLanguages` ("en-US" when the list is
    // empty), or none when no model exists for that language. Only English is shipped.
    static std::unique_ptr<SpeechRecognizer> forLanguages(const QStringList& preferredLanguages,
                                                          const QString& modelDir = defaultModelDir());

    explicit PocketSphinxRecognizer(QString modelDir = defaultModelDir());

    bool isAvailable() const override;
    std::unique_ptr<Task> startTask(Callback callback) override;

private:
    QString m_modelDir;
};
