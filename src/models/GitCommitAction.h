#pragma once

#include <QString>
#include <array>
#include <optional>

// What the commit button of the Changes panel does.
enum class GitCommitAction { createBranchCommitPush, commitPush, commit, commitCreatePR };

QString toRaw(GitCommitAction action); // the case name, also its identity
std::optional<GitCommitAction> gitCommitActionFromRaw(const QString& raw);
const std::array<GitCommitAction, 4>& allGitCommitActions();
