#include "platform/CancelToken.h"

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

void CancelToken::cancel() const
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    if (state.cancelled.exchange(true))
        return;
    // One callback at a time, each taken out of the list first, so that removeCallback
    // knows whether the one it removes is still to run, running, or done.
    while (!state.callbacks.empty()) {
        auto entry = std::move(state.callbacks.front());
        state.callbacks.erase(state.callbacks.begin());
        state.runningId = entry.first;
        state.runningThread = std::this_thread::get_id();
        lock.unlock();
        entry.second();
        lock.lock();
        state.runningId = 0;
        state.runningThread = {};
        state.finished.notify_all();
    }
}

bool CancelToken::isCancelled() const
{
    return m_state->cancelled.load();
}

int CancelToken::onCancel(std::function<void()> fn) const
{
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->cancelled.load()) {
            const int id = m_state->nextId++;
            m_state->callbacks.emplace_back(id, std::move(fn));
            return id;
        }
    }
    fn();
    return 0;
}

void CancelToken::removeCallback(int id) const
{
    if (id == 0) // onCancel ran it at once: nothing registered
        return;
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    std::erase_if(state.callbacks, [id](const auto& entry) { return entry.first == id; });
    // A callback removing itself would wait for itself.
    if (state.runningThread == std::this_thread::get_id())
        return;
    state.finished.wait(lock, [&] { return state.runningId != id; });
}

CancelCallbackScope::CancelCallbackScope(const CancelToken* token, std::function<void()> fn)
    : m_token(token)
{
    if (m_token)
        m_id = m_token->onCancel(std::move(fn));
}

CancelCallbackScope::~CancelCallbackScope()
{
    if (m_token && m_id)
        m_token->removeCallback(m_id);
}
