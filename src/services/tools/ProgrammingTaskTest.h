#pragma once

#include <QString>
#include <memory>

// Whether a prompt reads as a programming task, for the tool catalogue. The answer rests
// on the request's resolved intent and on keyword rules of the understanding and model
// areas, which the tool layer may not include; the engine implements it and the
// application registers it in the ServiceRegistry. Without one no prompt is one.
class ProgrammingTaskTest {
public:
    virtual ~ProgrammingTaskTest() = default;
    virtual bool isProgrammingTask(const QString& prompt) const = 0;

    // The registered test, or null.
    static std::shared_ptr<ProgrammingTaskTest> registered();
};
