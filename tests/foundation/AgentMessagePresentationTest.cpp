#include "services/foundation/AgentMessagePresentation.h"

#include <gtest/gtest.h>

namespace {

struct FailureCase {
    const char* text;
    bool recoverable;
};

// Names the case by its text in the test list, not by its bytes (which hold addresses).
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << (*c.text ? c.text : "(empty)");
}

class RecoverableFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(RecoverableFailure, ClassifiesTheText)
{
    const auto& c = GetParam();
    EXPECT_EQ(AgentMessagePresentation::isRecoverableFailure(QString::fromUtf8(c.text)), c.recoverable) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RecoverableFailure,
    testing::Values(
        FailureCase{"", false},
        // The last step reads the raw text: only "Error:" exactly.
        FailureCase{"Error: no such file", true}, FailureCase{"error: no such file", false},
        FailureCase{"ERROR: no such file", false},
        // Lower-casing before the keyword rules; "ai" is a bare substring.
        FailureCase{"The model is SLOW to answer", true}, FailureCase{"slow network", false},
        FailureCase{"slow: build failed", true},
        FailureCase{"Ollama at port 11434 is offline", true}, FailureCase{"Ollama crashed", false},
        FailureCase{"Request timed out", true}, FailureCase{"AI took too long", true},
        FailureCase{"please retry", false}, FailureCase{"retry with another model", true},
        FailureCase{"Check settings", false}, FailureCase{"Check Settings > Models", true},
        // Quote folding turns the curly apostrophe into the one the rule names.
        FailureCase{"The file \xe2\x80\x9cnotes.txt\xe2\x80\x9d doesn\xe2\x80\x99t exist.", true},
        FailureCase{"The file \xe2\x80\x9cmain.m\xe2\x80\x9d doesn\xe2\x80\x99t exist.", false},
        FailureCase{"The file Sources/App.swift does not exist", false},
        FailureCase{"The hyper build doesn't exist", true}, FailureCase{"army scheme broke", true},
        FailureCase{"Scheme named Foo not in the army", true}, FailureCase{"Scheme named Foo", false},
        FailureCase{"Project not found", true}, FailureCase{"Built .app not found", true},
        FailureCase{"/home/u/DUZIVE/Projects/x crashed", true},
        FailureCase{"Executable is missing", true}, FailureCase{"Segmentation fault", false}));

} // namespace
