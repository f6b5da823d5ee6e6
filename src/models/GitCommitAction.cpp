#include "models/GitCommitAction.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 4> kGitCommitActionNames = {
    "createBranchCommitPush", "commitPush", "commit", "commitCreatePR",
};

} // namespace

QString toRaw(GitCommitAction action) { return RawNames::nameOf(kGitCommitActionNames, action); }

std::optional<GitCommitAction> gitCommitActionFromRaw(const QString& raw)
{
    return RawNames::find<GitCommitAction>(kGitCommitActionNames, raw);
}

const std::array<GitCommitAction, 4>& allGitCommitActions()
{
    static constexpr auto cases = RawNames::allCases<GitCommitAction, 4>();
    return cases;
}
