#pragma once

#include "services/generation/ProjectFileSet.h"

#include <QString>

// The file lists of the seven template engines, in writing order. `name` is the game's
// folder name, `display` its name as typed, `genre` free text; the name and genre enter
// each file in the form that file's language keeps inert.
namespace GameTemplates {

ProjectFileSet godot3D(const QString& display, const QString& genre);
ProjectFileSet web3DGame(const QString& display, const QString& genre);
ProjectFileSet swiftSceneKitGame(const QString& name, const QString& display, const QString& genre);
ProjectFileSet windowsCSharpGame(const QString& name, const QString& display, const QString& genre);
ProjectFileSet unity3DStub(const QString& display, const QString& genre);
ProjectFileSet pygame2D(const QString& display, const QString& genre);
ProjectFileSet pacman2D(const QString& display);

// The keys a web game of engine `engineId` (a `GameEngineIds` id) answers, as its Play line
// names them ("Pac-Man: arrow keys"); empty for an engine without a web template.
QString webControls(const QString& engineId);

// The SceneKit project's type name: the folder name with its first character upper-cased.
QString sceneKitTypeName(const QString& name);

} // namespace GameTemplates
