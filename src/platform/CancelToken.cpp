#include "platform/CancelToken.h"

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

void CancelToken::cancel() const
{
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->cancelled.exchange(true))
            return;
        callbacks.swap(m_state->callbacks);
    }
    for (auto& entry : callbacks)
        entry.second();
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
    std::lock_guard lock(m_state->mutex);
    auto& list = m_state->callbacks;
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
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
