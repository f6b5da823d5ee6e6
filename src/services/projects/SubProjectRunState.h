#pragma once

#include <QString>

// What the last build, run or stop of the active sub-project left behind.
class SubProjectRunState {
public:
    enum class Kind { idle, building, running, failed };

    SubProjectRunState() = default;
    static SubProjectRunState idle() { return SubProjectRunState(Kind::idle, {}); }
    static SubProjectRunState building() { return SubProjectRunState(Kind::building, {}); }
    static SubProjectRunState running() { return SubProjectRunState(Kind::running, {}); }
    static SubProjectRunState failed(const QString& message) { return SubProjectRunState(Kind::failed, message); }

    Kind kind() const { return m_kind; }
    // The failure's text; empty for the other states.
    const QString& message() const { return m_message; }

    bool operator==(const SubProjectRunState& other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::failed || m_message == other.m_message);
    }

private:
    SubProjectRunState(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Kind m_kind = Kind::idle;
    QString m_message;
};
