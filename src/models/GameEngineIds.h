#pragma once

#include <QStringList>

// The engines the game scaffolder ("scaffold_3d_game") and builder ("build_game")
// accept, by their identifiers. all() lists them in the order the scaffolder's
// unknown-engine text names them.
namespace GameEngineIds {

inline constexpr const char* godot3d = "godot_3d";
inline constexpr const char* web3d = "web_3d";
inline constexpr const char* swift3d = "swift_3d";
inline constexpr const char* windowsCsharp = "windows_csharp";
inline constexpr const char* unity3d = "unity_3d";
inline constexpr const char* game2d = "2d_game";
inline constexpr const char* pacman2d = "pacman_2d";
inline constexpr const char* nesRomStudio = "nes_rom_studio";

inline QStringList all()
{
    return {QString::fromLatin1(godot3d), QString::fromLatin1(web3d),  QString::fromLatin1(swift3d),
            QString::fromLatin1(windowsCsharp), QString::fromLatin1(unity3d), QString::fromLatin1(game2d),
            QString::fromLatin1(pacman2d), QString::fromLatin1(nesRomStudio)};
}

} // namespace GameEngineIds
