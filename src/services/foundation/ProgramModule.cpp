#include "services/foundation/ProgramModule.h"

#include "services/foundation/ProgramModules.h"

#include <QCoreApplication>
#include <QDir>

#include <dlfcn.h>
#include <utility>

ProgramModule::ProgramModule(QString path)
    : m_path(std::move(path))
{
}

ProgramModule& ProgramModule::media()
{
    static ProgramModule module(besideExecutable(ProgramModules::kMediaModule));
    return module;
}

QString ProgramModule::besideExecutable(const char* fileName)
{
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(folder).filePath(QLatin1String(fileName));
}

void* ProgramModule::entry(const char* name)
{
    // Linked in: the program carries the library's code and needs no file.
    if (void* linked = dlsym(RTLD_DEFAULT, name))
        return linked;
    return entryFromFile(name);
}

void* ProgramModule::entryFromFile(const char* name)
{
    std::lock_guard lock(m_mutex);
    if (!open())
        return nullptr;
    void* found = reinterpret_cast<void*>(m_library.resolve(name));
    if (!found)
        m_error = QStringLiteral("%1 has no entry point %2").arg(m_path, QLatin1String(name));
    return found;
}

QString ProgramModule::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool ProgramModule::open()
{
    if (std::exchange(m_tried, true))
        return m_library.isLoaded();
    m_library.setFileName(m_path);
    // Every symbol is bound now, so a library of another build fails here, in words,
    // rather than at its first call.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (m_library.load())
        return true;
    m_error = m_library.errorString();
    return false;
}
