#include "services/understanding/OrchestrationPlaybook.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/ReleaseCheckouts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace OrchestrationPlaybook {

using KeywordMatch::containsAll;
using KeywordMatch::containsAny;

bool looksLikeOrchestrationRequest(const QString& lower)
{
    if (containsAny(lower, {"orchestrat", "e2e script", "e2e harness"}))
        return true;
    if (containsAll(lower, {"smoke test", "intelligence"}))
        return true;
    if (lower.contains(QLatin1String("deploy")) && containsAny(lower, {"duzive", "website", "dmg"}))
        return true;
    return containsAny(lower, {"update website", "publish manifest", "tell duzive to build", "do not build it yourself"});
}

bool looksLikeSmokeOrchestration(const QString& lower)
{
    return lower.contains(QLatin1String("smoke")) && containsAny(lower, {"orchestrat", "intelligence", "e2e"});
}

bool looksLikeFullDeploy(const QString& lower)
{
    return containsAny(lower, {"deploy", "release", "ship"}) && containsAny(lower, {"duzive", "website", "dmg", "windows"});
}

bool looksLikeCreateE2EScript(const QString& lower)
{
    return containsAny(lower, {"create", "make", "write"}) && containsAny(lower, {"e2e", "harness"});
}

QString scriptsRoot()
{
    const QString checkout = ReleaseCheckouts::scriptsFolder();
    if (QFileInfo(checkout).isDir())
        return checkout;
    const QString besideProgram = QCoreApplication::applicationDirPath();
    return besideProgram.isEmpty() ? QStringLiteral("scripts") : PathText::join(besideProgram, QStringLiteral("scripts"));
}

QString e2eTemplatePath()
{
    return PathText::join(scriptsRoot(), QStringLiteral("e2e_template_duzive.sh"));
}

QString workflowMarkdown()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString executable = program.isEmpty() ? QStringLiteral("duzive") : program;
    const QStringList lines{
        QStringLiteral("ORCHESTRATION PLAYBOOK (DUZIVE's own intelligence):"),
        QString(),
        QStringLiteral("1. **Scope** — isolate the project under `") + DuziveInstallLayout::projectsRoot()
            + QStringLiteral("/<Name>/` only; nothing outside it is touched."),
        QStringLiteral("2. **E2E script** — copy `scripts/e2e_template_duzive.sh` to `scripts/e2e_<slug>_duzive.sh` "
                       "and set PROMPT, TARGET and NEEDLE."),
        QStringLiteral("3. **Launch** — quit DUZIVE, clean TARGET for a fresh scaffold, then run `DUZIVE_E2E_PROMPT=\"$PROMPT\" "
                       "DUZIVE_E2E_PROJECT=\"$TARGET\" ")
            + executable + QStringLiteral("`."),
        QStringLiteral("4. **Smoke gate** — run `python3 scripts/smoke_implementation_gate.py` and "
                       "`python3 scripts/smoke_orchestration_intelligence.py`."),
        QStringLiteral("5. **Delegate** — queue background agent jobs for long builds; the parent coordinates, the worker "
                       "implements."),
        QStringLiteral("6. **Verify** — an `xcodebuild` or `pytest` run must report BUILD SUCCEEDED before the work is "
                       "declared done."),
        QStringLiteral("7. **Deploy** — `bash make_dmg.sh`, then `bash build_setup.sh` in `") + ReleaseCheckouts::windowsCheckout()
            + QStringLiteral("`, then `bash deploy.sh` in `") + ReleaseCheckouts::webCheckout() + QStringLiteral("`."),
        QStringLiteral("8. **Website** — publish the updates manifest (Mac, Windows and the iOS TestFlight link)."),
        QString(),
        QStringLiteral("Never edit master VirovedAruzaz directly — use SandboxManager for self-improvement."),
    };
    return lines.join(QLatin1Char('\n'));
}

QString slug(const QString& text)
{
    static const QSet<QString> stopWords{
        QStringLiteral("build"), QStringLiteral("create"), QStringLiteral("make"), QStringLiteral("e2e"),
        QStringLiteral("script"), QStringLiteral("for"), QStringLiteral("the"), QStringLiteral("a"),
        QStringLiteral("an"), QStringLiteral("app"), QStringLiteral("duzive"),
    };
    constexpr qsizetype kKeptWords = 3;
    QStringList kept;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty() && !stopWords.contains(word) && kept.size() < kKeptWords)
            kept.append(word);
        word.clear();
    };
    // Code points, so that letters outside the basic plane stay whole; a combining mark
    // belongs to the letter before it.
    for (const char32_t point : text.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(point) || QChar::isMark(point))
            word.append(QString::fromUcs4(&point, 1));
        else
            endWord();
        if (kept.size() == kKeptWords)
            break;
    }
    endWord();
    return kept.isEmpty() ? QStringLiteral("feature") : kept.join(QLatin1Char('_'));
}

} // namespace OrchestrationPlaybook
