#pragma once

#include <QList>
#include <QString>
#include <optional>

// One row of the coordinator bars of a Ruvev Odiz run.
struct CoordinatorBar {
    QString id;
    QString label;
    double fraction = 0;
    QString detail;

    // The texts the bar shows (each a QString or a std::optional<QString>; `self` is a bar
    // or a const one): what the live state masks on the way in and what the sink test
    // fills with secrets, so a text field added here is masked and tested. The id names
    // the bar.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.label);
        visit(self.detail);
    }

    bool operator==(const CoordinatorBar&) const = default;
};

// The state of the progress bar that the engine publishes and the views render.
struct JobProgressSnapshot {
    double fraction = 0;
    QString phase;
    QString detail;
    QString modelName;
    int activeWorkers = 0;
    int maxWorkers = 1;
    int queuedWorkers = 0;
    int completedWorkers = 0;
    std::optional<int> logicalSlicesTotal;
    std::optional<int> logicalSlicesDone;
    std::optional<int> nodeCount;
    bool hyperModeActive = false;
    std::optional<int> activeNodeIndex;
    std::optional<int> coordinatorCount;
    QList<CoordinatorBar> coordinatorBars;

    // The texts the progress bar shows (each a QString or a std::optional<QString>; `self`
    // is a snapshot or a const one): what the live state masks on the way in and what the
    // sink test fills with secrets, so a text field added here is masked and tested. The
    // model's name is a name, not a text.
    template <typename Self, typename Visit>
    static void forEachText(Self& self, Visit&& visit)
    {
        visit(self.phase);
        visit(self.detail);
        for (auto& bar : self.coordinatorBars)
            CoordinatorBar::forEachText(bar, visit);
    }

    bool operator==(const JobProgressSnapshot&) const = default;

    // The fraction as a whole percentage, halves away from zero: "13%" for 0.125. A
    // fraction without a percent (see percentOf) shows "0%".
    QString percentText() const;

    // `fraction` times 100 as a whole percentage with halves away from zero; absent for a
    // fraction that is not finite or whose percent does not fit 64 bits (converting such
    // a value to an integer is undefined).
    static std::optional<QString> percentOf(double fraction);
};
