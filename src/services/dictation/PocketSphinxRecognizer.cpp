#include "services/dictation/PocketSphinxRecognizer.h"

#include "platform/WorkPool.h"
#include "services/dictation/PocketSphinxLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <condition_variable>
#include <deque>
#include <mutex>

#ifndef DUZIVE_POCKETSPHINX_MODEL_DIR
#define DUZIVE_POCKETSPHINX_MODEL_DIR "/usr/share/pocketsphinx/model"
#endif

namespace {

// What a task and its decoding loop share. The callback is called and cleared under
// its own lock, so that once cancel() returned no callback runs any more.
struct SphinxTaskState {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<QByteArray> audio;
    bool ended = false;
    bool cancelled = false;

    std::mutex callbackLock;
    SpeechRecognizer::Callback callback;

    void deliver(std::optional<SpeechRecognizer::Result> result, std::optional<QString> error)
    {
        std::lock_guard guard(callbackLock);
        if (callback)
            callback(std::move(result), std::move(error));
    }
};

class SphinxTask final : public SpeechRecognizer::Task {
public:
    explicit SphinxTask(std::shared_ptr<SphinxTaskState> state)
        : m_state(std::move(state))
    {
    }
    ~SphinxTask() override { cancel(); }

    void appendAudio(const QByteArray& pcm) override
    {
        {
            std::lock_guard guard(m_state->lock);
            if (m_state->ended || m_state->cancelled)
                return;
            m_state->audio.push_back(pcm);
        }
        m_state->wake.notify_one();
    }
    void endAudio() override
    {
        {
            std::lock_guard guard(m_state->lock);
            m_state->ended = true;
        }
        m_state->wake.notify_one();
    }
    void cancel() override
    {
        {
            std::lock_guard guard(m_state->callbackLock);
            m_state->callback = nullptr;
        }
        {
            std::lock_guard guard(m_state->lock);
            m_state->cancelled = true;
            m_state->audio.clear();
        }
        m_state->wake.notify_one();
    }

private:
    std::shared_ptr<SphinxTaskState> m_state;
};

struct SphinxDecoder {
    const PocketSphinxLibrary& api;
    cmd_ln_t* config = nullptr;
    ps_decoder_t* decoder = nullptr;
    ~SphinxDecoder()
    {
        if (decoder)
            api.ps_free(decoder);
        if (config)
            api.cmd_ln_free_r(config);
    }
    QString hypothesis() const
    {
        const char* text = api.ps_get_hyp(decoder, nullptr);
        return text ? QString::fromUtf8(text).trimmed() : QString();
    }
};

// The task's whole life on the pool: load the model, decode what arrives, end.
void sphinxDecodeLoop(const QString& modelDir, const std::shared_ptr<SphinxTaskState>& state)
{
    const QByteArray hmm = QFile::encodeName(modelDir + QStringLiteral("/en-us/en-us"));
    const QByteArray lm = QFile::encodeName(modelDir + QStringLiteral("/en-us/en-us.lm.bin"));
    const QByteArray dict = QFile::encodeName(modelDir + QStringLiteral("/en-us/cmudict-en-us.dict"));
    const PocketSphinxLibrary* api = PocketSphinxLibrary::get();
    if (!api) {
        state->deliver(std::nullopt, QStringLiteral("The speech model could not be loaded."));
        return;
    }
    SphinxDecoder sphinx{*api};
    sphinx.config = api->cmd_ln_init(nullptr, api->ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                     "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
    if (sphinx.config)
        sphinx.decoder = api->ps_init(sphinx.config);
    if (!sphinx.decoder || api->ps_start_utt(sphinx.decoder) < 0) {
        state->deliver(std::nullopt, QStringLiteral("The speech model could not be loaded."));
        return;
    }

    QString last;
    const CancelToken& shutdown = WorkPool::shutdownToken();
    for (;;) {
        std::deque<QByteArray> pieces;
        bool ended = false;
        {
            std::unique_lock guard(state->lock);
            // Woken for audio, the end or a cancel; the timeout only notices a shutdown.
            state->wake.wait_for(guard, std::chrono::milliseconds(200), [&] {
                return !state->audio.empty() || state->ended || state->cancelled;
            });
            if (state->cancelled || shutdown.isCancelled())
                return;
            pieces.swap(state->audio);
            ended = state->ended;
        }
        for (const QByteArray& piece : pieces) {
            api->ps_process_raw(sphinx.decoder, reinterpret_cast<const int16*>(piece.constData()),
                           size_t(piece.size()) / sizeof(int16), FALSE, FALSE);
        }
        if (ended) {
            api->ps_end_utt(sphinx.decoder);
            const QString text = sphinx.hypothesis();
            state->deliver(SpeechRecognizer::Result{text.isEmpty() ? last : text, true}, std::nullopt);
            return;
        }
        const QString text = sphinx.hypothesis();
        if (!text.isEmpty() && text != last) {
            last = text;
            state->deliver(SpeechRecognizer::Result{text, false}, std::nullopt);
        }
    }
}

} // namespace

QString PocketSphinxRecognizer::defaultModelDir()
{
    return QStringLiteral(DUZIVE_POCKETSPHINX_MODEL_DIR);
}

std::unique_ptr<SpeechRecognizer> PocketSphinxRecognizer::forLanguages(const QStringList& preferredLanguages,
                                                                       const QString& modelDir)
{
    // The C locale states no language at all.
    const bool none = preferredLanguages.isEmpty() || preferredLanguages.first() == QLatin1String("C")
        || preferredLanguages.first() == QLatin1String("POSIX");
    const QString language = none ? QStringLiteral("en-US") : preferredLanguages.first();
    // "en", "en-US", "en_GB" and the like; the shipped model is US English, which serves
    // the other English variants better than no dictation at all.
    const QString lower = language.toLower();
    if (lower != QLatin1String("en") && !lower.startsWith(QLatin1String("en-"))
        && !lower.startsWith(QLatin1String("en_")))
        return nullptr;
    return std::make_unique<PocketSphinxRecognizer>(modelDir);
}

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelDir)
    : m_modelDir(std::move(modelDir))
{
}

bool PocketSphinxRecognizer::isAvailable() const
{
    return QFileInfo(m_modelDir + QStringLiteral("/en-us/en-us/mdef")).isFile()
        && QFileInfo(m_modelDir + QStringLiteral("/en-us/en-us.lm.bin")).isFile()
        && QFileInfo(m_modelDir + QStringLiteral("/en-us/cmudict-en-us.dict")).isFile();
}

std::unique_ptr<SpeechRecognizer::Task> PocketSphinxRecognizer::startTask(Callback callback)
{
    auto state = std::make_shared<SphinxTaskState>();
    state->callback = std::move(callback);
    // The loop ends by itself on the end of audio, a cancel or the pool's shutdown.
    WorkPool::run([modelDir = m_modelDir, state] { sphinxDecodeLoop(modelDir, state); });
    return std::make_unique<SphinxTask>(std::move(state));
}
