#pragma once

#include <QLibrary>
#include <QString>

// A system library opened on first use rather than linked, so that the program starts
// without loading it (and everything it depends on). It stays loaded for the life of the
// program. Entry points are resolved by name into typed pointers; the first that is
// missing is kept as the error.
class LazyLibrary {
public:
    LazyLibrary(const QString& name, int majorVersion);

    // Loads the library; false (with error()) when it cannot be opened.
    bool open();

    template <typename Fn>
    bool resolve(const char* symbol, Fn& into)
    {
        into = reinterpret_cast<Fn>(m_library.resolve(symbol));
        if (!into && m_error.isEmpty())
            m_error = QStringLiteral("%1 lacks %2").arg(m_library.fileName(), QLatin1String(symbol));
        return into != nullptr;
    }

    QString error() const { return m_error; }

private:
    QLibrary m_library;
    QString m_error;
};

// A library's table of entry points, filled once: `resolveAll(library, api)` resolves
// them into `api` after the library opened, true when all were found. Without the table,
// error() says why. Made in a function's static, it is filled by whichever thread asks
// first and only once.
template <typename Api>
class LazyApi {
public:
    template <typename ResolveAll>
    LazyApi(LazyLibrary& library, ResolveAll resolveAll)
    {
        m_ok = library.open() && resolveAll(library, m_api);
        if (!m_ok)
            m_error = library.error();
    }

    const Api* get() const { return m_ok ? &m_api : nullptr; }
    QString error() const { return m_error; }

private:
    Api m_api{};
    bool m_ok = false;
    QString m_error;
};
