#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The Army of Workers: one large build split into specialist worker slots (research,
// architecture, documentation, implementation, file layout, testing), each carrying the
// whole prompt of one background agent job. Planning is pure and reads only its
// arguments and the registered WorkerRequestRules; the engine's stand-downs of the army
// live with the engine (DedeDaZezuzavStandDown.h).
namespace DedeDaZezuzavCoordinator {

enum class Specialty { research, architecture, implementation, fileOperations, testing, documentation };

inline constexpr std::array<Specialty, 6> kAllSpecialties{Specialty::research,       Specialty::architecture,
                                                          Specialty::implementation, Specialty::fileOperations,
                                                          Specialty::testing,        Specialty::documentation};

QString toRaw(Specialty specialty); // the case name
std::optional<Specialty> specialtyFromRaw(const QString& raw);
// "Research", "Architecture", "Implementation", "File Ops", "Testing", "Documentation".
QString displayName(Specialty specialty);

// One planned worker: "army-" and its 1-based place in the plan, and the prompt its job
// runs. The status moves forward only: "queued", "running", "done".
struct WorkerSlot {
    QString id{};
    Specialty specialty = Specialty::implementation;
    QString title{};
    QString prompt{};
    QString status{};

    bool operator==(const WorkerSlot&) const = default;
};

// The army the engine runs: the request, the research it was planned with (an empty text
// stays one), the slots in plan order and how many of them completed.
struct Mission {
    QString masterPrompt{};
    std::optional<QString> researchContext{};
    QList<WorkerSlot> slots{};
    int completedCount = 0;

    bool operator==(const Mission&) const = default;
};

// Whether a request deserves an army of `workerCount` workers: never for one worker or a
// request that must not get one; always when it asks for an army or parallel workers in
// so many words; otherwise for an ambitious build that is no simple Mac app.
bool shouldDeployArmy(const QString& prompt, int workerCount);

// The army for a request: as many slots as the worker rules give the request out of
// `workerLimit`, every one queued. Research context given, no research slot is planned
// and every role builds on it.
Mission planMission(const QString& prompt, int workerLimit, const std::optional<QString>& researchContext);

// The plan's announcement for the thought log.
QString missionPlanSummary(const Mission& mission);

// Each slot's prompt, in slot order.
QStringList workerPrompts(const Mission& mission);

} // namespace DedeDaZezuzavCoordinator
