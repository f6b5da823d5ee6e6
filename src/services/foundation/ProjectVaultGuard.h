#pragma once

#include <QString>

// The project vault (the ".vault" folder of a project, where DUZIVE keeps the project's
// sealed credentials) is DUZIVE's own state even though it lies in a project: no agent
// tool writes into it, copies over it, moves it or deletes it, whatever spelling of the
// path it is given. The safety gate applies these rules; this is where they are decided.
//
// Names compare exactly, as the file system does on Linux: ".Vault", ".vaultrc" and
// "vault" are other folders. Every operation may be called from any thread.
namespace ProjectVaultGuard {

inline constexpr char kFolderName[] = ".vault";

// True when `path` is a ".vault" folder or lies inside one: as written (normalised, ".."
// and "." taken out, relative to the current folder) or as the kernel would reach it
// (symbolic links resolved, a link at the end too).
bool isInsideVault(const QString& path);

// True when `path` is a folder, itself no link, that holds a ".vault" folder with
// something in it at any depth (links are not followed): moving it carries the vault
// away from the place its key is bound to, and replacing it deletes the vault.
bool holdsVault(const QString& path);

// The safety gate's reasons: for a path inside a vault, and for a folder holding one.
QString insideReason();
QString holdsReason(const QString& path);

// The refusal the file tools return for a write inside a vault.
QString blockWriteMessage(const QString& path);

} // namespace ProjectVaultGuard
