#pragma once

#include <QStringList>

// The libraries of the program's own that sit beside its executable and are loaded on
// first use rather than at start-up. Whatever copies or replaces the executable (the
// self-install, the update) carries them with it.
namespace ProgramModules {

// The built-in browser and, through it, the web engine.
inline constexpr const char* kBrowserModule = "duzive-browser.so";

// Qt Multimedia (dictation's microphone, the media studio's video) and Qt Pdf (PDF tabs),
// with the code that uses them.
inline constexpr const char* kMediaModule = "duzive-media.so";

// Every such library, by file name.
inline QStringList fileNames()
{
    return {QLatin1String(kBrowserModule), QLatin1String(kMediaModule)};
}

} // namespace ProgramModules
