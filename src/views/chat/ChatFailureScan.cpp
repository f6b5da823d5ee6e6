#include "views/chat/ChatFailureScan.h"

#include "views/chat/ChatFailureWatch.h"

#include <algorithm>

bool ChatFailureScan::sameRow(const Row& row, const ChatMessage& message)
{
    if (row.role != message.role || row.failure != message.failure || row.text.size() != message.text.size())
        return false;
    // The transcript hands the same text storage on while a row is unchanged.
    return row.text.constData() == message.text.constData() || row.text == message.text;
}

ChatFailureScan::Row ChatFailureScan::read(const ChatMessage& message)
{
    return Row{message.role, message.failure, message.text, ChatFailureWatch::readsAsFailure(message)};
}

std::optional<qsizetype> ChatFailureScan::newestFailingReply(const QList<ChatMessage>& messages)
{
    const qsizetype oldCount = qsizetype(m_rows.size());
    const qsizetype newCount = messages.size();
    const qsizetype shorter = std::min(oldCount, newCount);
    // The rows both looks share at the front, then at the back (older messages put in
    // front leave the rest at the back).
    qsizetype front = 0;
    while (front < shorter && sameRow(m_rows[std::size_t(front)], messages.at(front)))
        ++front;
    qsizetype back = 0;
    while (back < shorter - front
           && sameRow(m_rows[std::size_t(oldCount - 1 - back)], messages.at(newCount - 1 - back)))
        ++back;

    // Only what lies between is read.
    std::vector<Row> between;
    between.reserve(std::size_t(newCount - front - back));
    for (qsizetype i = front; i < newCount - back; ++i)
        between.push_back(read(messages.at(i)));
    const auto first = m_rows.begin() + front;
    const auto it = m_rows.erase(first, m_rows.begin() + (oldCount - back));
    m_rows.insert(it, std::make_move_iterator(between.begin()), std::make_move_iterator(between.end()));

    const auto newest = std::find_if(m_rows.crbegin(), m_rows.crend(), [](const Row& row) { return row.failing; });
    if (newest == m_rows.crend())
        return std::nullopt;
    return qsizetype(std::distance(newest, m_rows.crend())) - 1;
}
