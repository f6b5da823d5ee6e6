/*
 * Keeps a small JSON record per project and writes PROJECT.md from it. Loading, saving and storing
 * notes share one reader, which tells a missing record from a file that does not decode. Writing
 * the page combines the record with a fresh smoke test and guesses from the files on disk, then
 * logs the result and asks for a PDF. Each public function normalizes the root itself, so callers
 * may pass it as they have it.
 */
#include "services/generation/DocumentationGenerator.h"

#include "platform/BoundedFile.h"
#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/JsonFile.h"
#include "platform/Utf8File.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectDocPDF.h"
#include "services/projects/SmokeTestProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// A meta record is a few notes; anything larger is not one of ours.
constexpr qint64 kDocGenMetaMaxBytes = 4 * 1024 * 1024;

// The stored record, or nothing when there is a file that does not hold one.
struct StoredMeta {
    // Present without a meta means that a file exists but gave no record; only that combination
    // needs setting aside before a write.
    bool present = false;
    std::optional<ProjectMeta> meta;
};

StoredMeta docGenReadMeta(const QString& root)
{
    const QString path = QDir(root).filePath(ProjectMeta::relativePath());
    // Presence is noted before the read, so a file that is too large or cannot be opened still
    // counts as present.
    StoredMeta stored{QFileInfo::exists(path), std::nullopt};
    const auto bytes = BoundedFile::read(path, kDocGenMetaMaxBytes);
    if (!bytes)
        return stored;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    // Broken JSON gives a null document, which is no object, so it ends up like an array or any
    // other content that is not a record.
    if (document.isObject())
        stored.meta = ProjectMeta::fromJson(document.object());
    return stored;
}

// Moves a meta file that does not decode to "project-meta.unreadable-<time>.json" beside
// it, so that the fresh record written next replaces nothing a person may still need.
bool docGenSetAside(const QString& root)
{
    const QString path = QDir(root).filePath(ProjectMeta::relativePath());
    // The stamp is in UTC and only exact to the second, so two files set aside within one second
    // need the numbered suffix below.
    const QString stamp = Clock::shared().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = QFileInfo(path).dir().filePath(QStringLiteral("project-meta.unreadable-") + stamp);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // The first try has no number, giving "<base>.json"; the next are "<base>-2.json",
        // "<base>-3.json" and so on up to 100.
        const QString target = base + (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt))
            + QStringLiteral(".json");
        // QFile::rename does not overwrite an existing target. A failed rename also moves on to
        // the next name, and after the last one the caller learns that the file is still in place.
        if (!QFileInfo::exists(target) && QFile::rename(path, target))
            return true;
    }
    return false;
}

ProjectMeta docGenFreshMeta()
{
    ProjectMeta meta;
    meta.lastModified = Clock::shared().now();
    return meta;
}

QString docGenInferTechStack(const QString& kind, const QString& root)
{
    // A known kind decides before the folder is looked at, so a "calculator" with a project.yml is
    // still described by its engine.
    if (kind == QLatin1String("web_browser"))
        return QStringLiteral("SwiftUI, WKWebView, tabs, URL navigation");
    if (kind == QLatin1String("calculator"))
        return QStringLiteral("SwiftUI, CalculatorEngine");
    if (kind == QLatin1String("pacman") || kind == QLatin1String("rozazu_game"))
        return QStringLiteral("HTML5 Canvas / JavaScript");
    if (kind == QLatin1String("apple_app"))
        return QStringLiteral("SwiftUI, macOS");
    if (QFileInfo::exists(QDir(root).filePath(QStringLiteral("project.yml"))))
        return QStringLiteral("Swift / XcodeGen");
    return QStringLiteral("See sources in project folder");
}

QString docGenBuildSection(const QString& root, const QString& name)
{
    const QDir dir(root);
    // The leading line feed ends the "## Build" heading, to which the caller appends this text
    // directly.
    const auto fenced = [](const QString& command) {
        return QStringLiteral("\n```bash\n") + command + QStringLiteral("\n```\n");
    };
    // The order matters for generated apps, which hold both project.yml and build.sh: they get the
    // xcodegen command. The scheme is the project name as passed in.
    if (QFileInfo::exists(dir.filePath(QStringLiteral("project.yml"))))
        return fenced(QStringLiteral("xcodegen generate && xcodebuild -scheme ") + name
                      + QStringLiteral(" -destination 'platform=macOS' build"));
    if (QFileInfo::exists(dir.filePath(QStringLiteral("build.sh"))))
        return fenced(QStringLiteral("bash build.sh"));
    if (QFileInfo::exists(dir.filePath(QStringLiteral("index.html"))))
        return QStringLiteral("\nOpen `index.html` in a browser.\n");
    // An empty section is harmless to the layout, as the next heading brings its own line feed.
    return QString();
}

} // namespace

namespace DocumentationGenerator {

ProjectMeta loadMeta(const QString& projectRoot)
{
    // An absent record and an undecodable one both read as a fresh record here; the file itself is
    // left alone.
    return docGenReadMeta(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot)).meta.value_or(docGenFreshMeta());
}

void saveMeta(const QString& projectRoot, const ProjectMeta& meta)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    // The time is set on a copy, so the caller's record keeps its old value and the saved one
    // always carries the time of saving.
    ProjectMeta stamped = meta;
    stamped.lastModified = Clock::shared().now();
    // Whole and atomic: a crash mid-save must not leave a half record that the next
    // reader would silently replace with a blank one.
    JsonFile::write(QDir(root).filePath(ProjectMeta::relativePath()), QJsonDocument(stamped.toJson()),
                    JsonFile::Mode::Shared);
}

void storeResearchNotes(const QString& researchMarkdown, const QString& projectRoot, const QString& projectName)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const StoredMeta stored = docGenReadMeta(root);
    // A file that is there but holds no record is kept aside; if it cannot be moved, the
    // notes are not stored rather than written over it.
    if (stored.present && !stored.meta && !docGenSetAside(root))
        return;
    ProjectMeta meta = stored.meta.value_or(docGenFreshMeta());
    // New notes replace the earlier ones, whereas a description that is already there is kept.
    meta.researchNotes = researchMarkdown;
    if (meta.description.isEmpty())
        meta.description = QStringLiteral("Scaffolded ") + projectName;
    saveMeta(projectRoot, meta);
}

QString writeProjectMarkdown(const QString& projectRoot, const QString& name, const QString& kind,
                             const std::optional<QString>& researchMarkdown)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const ProjectMeta meta = loadMeta(root);
    // The audit runs before the page is written, so it sees the folder as it was before this
    // call's PROJECT.md.
    const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(root);

    QString page = QStringLiteral("# ") + name;
    page += QStringLiteral("\n\n> Auto-generated by DUZIVE — ") + DateCodec::toIso8601(Clock::shared().now());
    page += QStringLiteral("\n\n## Overview\n- **Kind:** ") + kind;
    page += QStringLiteral("\n- **Path:** `") + root + QLatin1Char('`');
    page += QStringLiteral("\n- **Status:** ") + meta.status;
    page += QStringLiteral("\n- **Smoke test:** ")
        + (audit.isFunctional ? QStringLiteral("PASS")
                              : QStringLiteral("FAIL — ") + audit.issues.join(QStringLiteral("; ")));
    // A stack stored in the record takes precedence over the guess.
    page += QStringLiteral("\n\n## Tech stack\n")
        + (meta.techStack.isEmpty() ? docGenInferTechStack(kind, root) : meta.techStack);
    page += QStringLiteral("\n\n## Build") + docGenBuildSection(root, name);
    // Notes passed in win over stored ones, even when they are an empty string, and they are not
    // saved to the record here. Stored notes count only when they are not empty.
    const std::optional<QString> notes = researchMarkdown
        ? researchMarkdown
        : (meta.researchNotes.isEmpty() ? std::nullopt : std::optional<QString>(meta.researchNotes));
    if (notes)
        page += QStringLiteral("\n## Research notes\n\n") + *notes + QLatin1Char('\n');
    page += QStringLiteral("\n## Next steps\n- Run smoke test\n- Open in Xcode or IDE\n- Say **fix** or **add "
                           "feature** in DUZIVE chat\n");

    const QString path = QDir(root).filePath(QStringLiteral("PROJECT.md"));
    // Replaces an earlier PROJECT.md as a whole, so edits made by hand in it do not survive.
    Utf8File::writeAtomically(path, page);
    TaskAuditLog::record(QStringLiteral("doc_generate"), QStringLiteral("Wrote PROJECT.md for ") + name, root, true);
    // The PDF is an extra made after the page. Its outcome is read from the check mark that starts
    // the returned text; without it only the second log entry is missing, and the path of
    // PROJECT.md is returned all the same.
    const QString pdf = ProjectDocPDF::generate(root, std::nullopt, QStringLiteral("architecture"));
    if (pdf.startsWith(QStringLiteral("✅")))
        TaskAuditLog::record(QStringLiteral("doc_pdf"), pdf, root, true);
    return path;
}

} // namespace DocumentationGenerator
