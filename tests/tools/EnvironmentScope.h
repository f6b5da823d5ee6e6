#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets one environment variable for the life of a scope.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

    // Puts `folder` in front of PATH.
    static QByteArray pathWith(const QString& folder) { return folder.toUtf8() + ':' + qgetenv("PATH"); }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};
