/*
 * Assembles a generated recorder app from stored texts that were written for one fixed name. Only
 * project.yml, the README and the app entry have names replaced in them; the other files go out
 * exactly as stored.
 */
#include "services/generation/VoiceRecorderProTemplate.h"

#include "services/generation/AppTemplateText.h"
#include "services/generation/ProjectScaffolderGenerators.h"

namespace VoiceRecorderProTemplate {

namespace {

// These two must match the spelling in the stored texts, since they are what the replacements look
// for.
const QString kFixedName = QStringLiteral("VoiceRecorderPro");
const QString kFixedTitle = QStringLiteral("Voice Recorder Pro");

QString stored(const QString& path)
{
    return AppTemplateText::read(QStringLiteral("voice-recorder-pro/") + path);
}

} // namespace

ProjectFileSet files(const QString& name, const QString& display)
{
    const QString structName = ProjectScaffolder::typeName(name);
    // The bundle identifier goes in first, and the replacements then run over the whole text. They
    // are case-sensitive, so a lower-cased identifier such as "com.duzive.voicerecorderpro" is
    // left as it is.
    QString yml = AppTemplateText::read(QStringLiteral("voice-recorder-pro/project.yml"),
                                        {{QStringLiteral("__BUNDLE_ID__"), QStringLiteral("com.duzive.") + name.toLower()}});
    yml.replace(kFixedName, structName).replace(kFixedTitle, display);

    ProjectFileSet set{
        {QStringLiteral("project.yml"), yml},
        {QStringLiteral("build.sh"), stored(QStringLiteral("build.sh"))},
        {QStringLiteral("README.md"), stored(QStringLiteral("README.md")).replace(kFixedTitle, display)},
        {QStringLiteral("Sources/VoiceRecorderProApp.swift"),
         stored(QStringLiteral("App.swift")).replace(kFixedName, structName)},
    };
    // Each path serves twice, as the place in the project and as the place below
    // voice-recorder-pro/, so the stored folders must mirror the generated ones.
    const char* const fixed[] = {
        "Sources/ContentView.swift",
        "Sources/Models/RecordingQuality.swift",
        "Sources/Models/RecordingItem.swift",
        "Sources/Models/RecordingBookmark.swift",
        "Sources/Services/ProRecordingEngine.swift",
        "Sources/Services/PlaybackEngine.swift",
        "Sources/Services/AudioEditor.swift",
        "Sources/Services/ExportService.swift",
        "Sources/Services/VADMonitor.swift",
        "Sources/Services/AIAnalysisBridge.swift",
        "Sources/Services/LibraryStore.swift",
        "Sources/Views/WaveformView.swift",
        "Sources/Views/TransportBar.swift",
        "Sources/Views/LibrarySidebar.swift",
        "Sources/Views/InspectorPanel.swift",
        "Sources/Views/InputLevelBarView.swift",
    };
    for (const char* path : fixed)
        set.append({QString::fromLatin1(path), stored(QString::fromLatin1(path))});
    return set;
}

} // namespace VoiceRecorderProTemplate
