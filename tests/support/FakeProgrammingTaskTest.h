/*
 * Passes each prompt to a callable and returns its answer, keeping no result between calls.
 */
#pragma once

#include "services/tools/ProgrammingTaskTest.h"

#include <functional>

// Answers through the predicate a test gives.
class FakeProgrammingTaskTest final : public ProgrammingTaskTest {
public:
    explicit FakeProgrammingTaskTest(std::function<bool(const QString&)> test)
        : m_test(std::move(test))
    {
    }
    bool isProgrammingTask(const QString& prompt) const override { return m_test(prompt); }

private:
    // Must hold a target: calling an empty std::function throws std::bad_function_call.
    std::function<bool(const QString&)> m_test;
};
