// The Changes panel: the repository state of the open folder, staging, discarding,
// diffs and the commit button.
#include "services/workspace/WorkspaceStore.h"

#include "services/workspace/WorkspaceFolderWatcher.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/git/GitService.h"
#include "services/git/GitUserRun.h"
#include "services/tools/RunnerOutput.h"
#include "services/tools/ShellRunner.h"

#include <QFileInfo>
#include <QMutex>
#include <QTimer>

namespace {

struct GitState {
    QString branch = QStringLiteral("main");
    std::optional<QString> upstream;
    QList<GitFileStatus> files;
    GitService::LineCounts totals;
    // Why the repository could not be read; nothing else is then known of it.
    QString error;
    QString inProgress;
    // Where the repository keeps its state (".git", or a worktree's folder elsewhere).
    QString gitDir;
};

// Git takes the repository's index lock for a status as for a commit: the workspace's
// own commands run one at a time, so a refresh never makes a commit fail.
QMutex& workspaceGitLock()
{
    static QMutex lock;
    return lock;
}

bool isRepository(const QString& folder)
{
    return QFileInfo::exists(PathText::join(folder, QStringLiteral(".git")));
}

// One of the panel's reads, judged by the runner's verdict and git's status: a runner
// that could not start git (its sandbox, a time-out) is the panel's error, never text
// that git printed.
struct GitRead {
    QString runnerError;
    bool exitedZero = false;
    QString text;
};

GitRead readGit(const QString& folder, const QString& command)
{
    const ToolExecutor::TerminalRun run = ToolExecutor::runTerminalWithStatus(GitService::readingCommand(command), folder);
    if (!run.result.ok)
        return {run.result.text, false, {}};
    return {{}, run.exitedZero, Text::trimmed(RunnerOutput::commandText(run.result.text))};
}

// The operation git stopped in the middle of, which the user must finish or abort.
QString operationInProgress(const QString& gitDir)
{
    const auto has = [&gitDir](const char* name) {
        return QFileInfo::exists(PathText::join(gitDir, QString::fromLatin1(name)));
    };
    if (has("rebase-merge") || has("rebase-apply"))
        return QStringLiteral("A rebase is in progress: finish it with git rebase --continue, or git rebase --abort.");
    if (has("MERGE_HEAD"))
        return QStringLiteral("A merge is in progress: commit it, or git merge --abort.");
    if (has("CHERRY_PICK_HEAD"))
        return QStringLiteral("A cherry-pick is in progress: git cherry-pick --continue, or --abort.");
    if (has("REVERT_HEAD"))
        return QStringLiteral("A revert is in progress: git revert --continue, or --abort.");
    if (has("BISECT_LOG"))
        return QStringLiteral("A bisect is in progress: git bisect reset ends it.");
    return {};
}

GitState readGitState(const QString& folder)
{
    GitState state;
    if (!isRepository(folder))
        return state;
    const QMutexLocker lock(&workspaceGitLock());
    // A repository git cannot open (a broken HEAD, a damaged index) says so in one read.
    const GitRead probe = readGit(folder, QStringLiteral("git rev-parse --absolute-git-dir 2>&1 && git status --porcelain "
                                                         "--untracked-files=no >/dev/null 2>&1 || git status 2>&1"));
    if (!probe.runnerError.isEmpty()) {
        state.error = QStringLiteral("DUZIVE could not run git here: ") + probe.runnerError;
        return state;
    }
    if (!probe.exitedZero) {
        state.error = QStringLiteral("The repository seems damaged; git says: ") + probe.text;
        return state;
    }
    state.gitDir = probe.text.section(u'\n', 0, 0);
    state.inProgress = operationInProgress(state.gitDir);
    // The branch HEAD names, also before its first commit; a detached HEAD by its commit.
    const GitRead branch = readGit(folder, QStringLiteral("git symbolic-ref --short -q HEAD"));
    if (branch.exitedZero && !branch.text.isEmpty()) {
        state.branch = branch.text;
    } else {
        const GitRead commit = readGit(folder, QStringLiteral("git rev-parse --short -q HEAD"));
        state.branch = commit.exitedZero && !commit.text.isEmpty() ? QStringLiteral("detached at ") + commit.text
                                                                   : QStringLiteral("detached HEAD");
    }
    state.upstream = GitService::upstreamBranch(folder);
    state.files = GitService::status(folder);
    state.totals = GitService::diffStats(folder);
    return state;
}

// The Changes panel's own git runs in the sandbox, like everything started in a folder
// the agent can write; reads and staging start nothing the repository names besides.
QString gitIn(const QString& folder, const QString& command)
{
    const QMutexLocker lock(&workspaceGitLock());
    return ToolExecutor::runTerminal(GitService::readingCommand(command), folder);
}

// The user's commit runs the repository's hooks, in the sandbox: they may lint or test,
// and whatever the agent could have put in them stays as confined as the agent.
QString commitIn(const QString& folder, const QString& command)
{
    const QMutexLocker lock(&workspaceGitLock());
    return ToolExecutor::runTerminal(command, folder);
}

// A push or a pull request needs the user's credentials, which the sandbox hides: it runs
// as the user, and only once nothing the agent could have written that names a program is
// in what git reads (GitUserRun.h); the repository's own hooks stay out.
QString publishIn(const QString& folder, const QString& command)
{
    const QMutexLocker lock(&workspaceGitLock());
    const GitUserRun::Verdict verdict = GitUserRun::check(folder);
    QString output = GitUserRun::run(verdict, command, folder);
    if (!verdict.hooksNote.isEmpty())
        output += QLatin1Char('\n') + verdict.hooksNote;
    return output;
}

const QString kNoDiffText = QStringLiteral("(No diff text — files may be untracked only; click each file below.)");

} // namespace

void WorkspaceStore::setGitProblem(const QString& error, const QString& inProgress)
{
    m_gitError = error;
    m_gitInProgress = inProgress;
    Q_EMIT gitChanged();
}

void WorkspaceStore::watchGitDir(const QString& gitDir)
{
    m_gitDirWatcher->watch(gitDir.isEmpty() ? QStringList() : QStringList{gitDir});
}

void WorkspaceStore::followRepositoryChange()
{
    // A burst of reports (a commit writes the index, a ref and the log) waits for one read.
    if (m_rootURL && !m_repositoryChangeQuiet->isActive())
        m_repositoryChangeQuiet->start();
}

QCoro::Task<> WorkspaceStore::refreshGit()
{
    GitState state;
    if (m_rootURL) {
        const QString folder = m_rootURL->toLocalFile();
        auto read = [folder] { return readGitState(folder); };
        state = co_await runBlocking(this, std::move(read));
        // Another folder was opened meanwhile: its own refresh brings its state.
        if (!m_rootURL || m_rootURL->toLocalFile() != folder)
            co_return;
    }
    setGitBranch(state.branch);
    setGitUpstream(state.upstream);
    setGitFiles(state.files);
    setGitTotals(state.totals.added, state.totals.deleted);
    setGitProblem(state.error, state.inProgress);
    watchGitDir(state.gitDir);
}

QCoro::Task<std::optional<QString>> WorkspaceStore::runGitCommand(QString command)
{
    if (!m_rootURL)
        co_return std::nullopt;
    const QString folder = m_rootURL->toLocalFile();
    auto run = [folder, command] { return gitIn(folder, command); };
    co_return co_await runBlocking(this, std::move(run));
}

QCoro::Task<> WorkspaceStore::stageAllChanges()
{
    if (!m_rootURL)
        co_return;
    const QString folder = m_rootURL->toLocalFile();
    auto stage = [folder] { return gitIn(folder, QStringLiteral("git add -A")); };
    co_await runBlocking(this, std::move(stage));
    co_await refreshGit();
}

QCoro::Task<> WorkspaceStore::toggleStage(QString path, bool staged)
{
    if (!m_rootURL)
        co_return;
    const QString folder = m_rootURL->toLocalFile();
    const QString quoted = Shell::quote(GitService::pathOnDisk(path));
    const QString command = staged ? QStringLiteral("git restore --staged -- ") + quoted
                                         + QStringLiteral(" 2>/dev/null || git reset HEAD -- ") + quoted
                                   : QStringLiteral("git add -- ") + quoted;
    auto run = [folder, command] { return gitIn(folder, command); };
    co_await runBlocking(this, std::move(run));
    co_await refreshGit();
}

QCoro::Task<> WorkspaceStore::discardGitChange(GitFileStatus file)
{
    if (!m_rootURL)
        co_return;
    const QString folder = m_rootURL->toLocalFile();
    const bool isNew = file.status == QLatin1String("??") || file.indexStatus == QLatin1String("?")
        || file.workTreeStatus == QLatin1String("?");
    const QString path = file.path;
    auto discard = [path, folder, isNew] {
        const QMutexLocker lock(&workspaceGitLock());
        return GitService::discard(path, folder, isNew);
    };
    co_await runBlocking(this, std::move(discard));
    co_await reloadTree();
    co_await refreshGit();
}

QCoro::Task<> WorkspaceStore::openDiff(QString path)
{
    if (!m_rootURL)
        co_return;
    setMainPanel(MainPanel::editor);
    setSidebarPanel(SidebarPanel::changes);
    const QString folder = m_rootURL->toLocalFile();
    const QString quoted = Shell::quote(GitService::pathOnDisk(path));
    const QString command = QStringLiteral("git diff -- ") + quoted + QStringLiteral(" 2>/dev/null; git diff --cached -- ")
        + quoted + QStringLiteral(" 2>/dev/null");
    auto run = [folder, command] {
        const QMutexLocker lock(&workspaceGitLock());
        return ToolExecutor::runTerminalResult(GitService::readingCommand(command), folder);
    };
    const ToolResult diff = co_await runBlocking(this, std::move(run));
    // A git that could not run shows no diff of its error: the panel says what went wrong.
    if (!diff.ok) {
        setGitLastMessage(diff.text);
        co_return;
    }
    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.title = QStringLiteral("Δ ") + path;
    tab.text = diff.text;
    tab.isDiff = true;
    tab.diffPath = path;
    appendTab(tab);
}

QCoro::Task<> WorkspaceStore::openAllChanges()
{
    if (!m_rootURL || !isRepository(m_rootURL->toLocalFile()))
        co_return;
    co_await refreshGit();
    setMainPanel(MainPanel::editor);
    setSidebarPanel(SidebarPanel::changes);
    const QString folder = m_rootURL->toLocalFile();
    auto run = [folder] {
        return gitIn(folder, QStringLiteral(
                                 "git diff HEAD 2>/dev/null; git diff --cached 2>/dev/null; git ls-files -o "
                                 "--exclude-standard | while IFS= read -r f; do echo \"--- new file: $f\"; echo \"+++ $f\"; "
                                 "git diff --no-index /dev/null \"$f\" 2>/dev/null | tail -n +5; done"));
    };
    const QString output = co_await runBlocking(this, std::move(run));
    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.title = QStringLiteral("Δ All changes (+%1 -%2)").arg(m_gitAdditions).arg(m_gitDeletions);
    tab.text = output.isEmpty() || output == QLatin1String("(no output)") ? kNoDiffText : output;
    tab.isDiff = true;
    appendTab(tab);
}

QCoro::Task<> WorkspaceStore::openChangedFile(QString path)
{
    if (!m_rootURL)
        co_return;
    const QString file = PathText::join(m_rootURL->toLocalFile(), GitService::pathOnDisk(path));
    if (!QFileInfo(file).isFile())
        co_return;
    setMainPanel(MainPanel::editor);
    setSidebarPanel(SidebarPanel::changes);
    co_await openFile(QUrl::fromLocalFile(file));
}

QCoro::Task<> WorkspaceStore::performGitCommitAction()
{
    if (!m_rootURL || !isRepository(m_rootURL->toLocalFile())) {
        setGitLastMessage(QStringLiteral("Open a git repo folder first"));
        co_return;
    }
    const QString folder = m_rootURL->toLocalFile();
    const GitCommitAction action = m_gitCommitAction;

    QString message = Text::trimmed(m_gitCommitMessage);
    if (message.isEmpty()) {
        auto ask = [] {
            return GitService::promptText(QStringLiteral("Commit message"), QStringLiteral("Describe this commit"),
                                          QStringLiteral("Update from DUZIVE"));
        };
        const std::optional<QString> typed = co_await runBlocking(this, std::move(ask));
        if (!typed)
            co_return;
        message = *typed;
    }

    if (action == GitCommitAction::createBranchCommitPush) {
        const QString suggested = QStringLiteral("duzive/") + QString::number(Clock::shared().now().toSecsSinceEpoch());
        auto ask = [suggested] {
            return GitService::promptText(QStringLiteral("New branch"), QStringLiteral("Branch name for this commit"),
                                          suggested);
        };
        const std::optional<QString> branch = co_await runBlocking(this, std::move(ask));
        if (!branch)
            co_return;
        const QString command = QStringLiteral("git checkout -b ") + Shell::quote(*branch) + QStringLiteral(" 2>&1");
        auto checkout = [folder, command] { return gitIn(folder, command); };
        const QString output = co_await runBlocking(this, std::move(checkout));
        setGitLastMessage(output);
        // No commit lands on a branch the user did not ask for.
        if (!RunnerOutput::succeeded(output))
            co_return;
        auto branchNow = [folder] {
        const QMutexLocker lock(&workspaceGitLock());
        return GitService::currentBranch(folder);
    };
        setGitBranch(co_await runBlocking(this, std::move(branchNow)));
    }

    const QString commit = QStringLiteral("git commit -m ") + Shell::quote(message) + QStringLiteral(" 2>&1");
    auto commitAll = [folder, commit] {
        (void)gitIn(folder, QStringLiteral("git add -A"));
        return commitIn(folder, commit);
    };
    QString last = co_await runBlocking(this, std::move(commitAll));
    setGitLastMessage(last);
    setGitCommitMessage(QString());

    std::optional<QString> follow;
    if (action == GitCommitAction::createBranchCommitPush || action == GitCommitAction::commitPush)
        follow = QStringLiteral("git push 2>&1");
    else if (action == GitCommitAction::commitCreatePR)
        follow = QStringLiteral("gh pr create --title ") + Shell::quote(message)
            + QStringLiteral(" --body 'Created from DUZIVE' 2>&1");
    if (follow) {
        auto run = [folder, command = *follow] { return publishIn(folder, command); };
        last += QLatin1Char('\n') + co_await runBlocking(this, std::move(run));
        setGitLastMessage(last);
    }
    co_await refreshGit();
}
