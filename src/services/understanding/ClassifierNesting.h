#pragma once

// The nesting counter shared by PromptIntentRouter::classify and
// MissionIntentRouter::classify: the keyword predicates they call may lead back into a
// classifier, and the fourth nested call answers its default instead. The count is kept
// per thread, so classifiers running on two threads never see each other's depth.
namespace ClassifierNesting {

inline constexpr int kRefusedDepth = 4;

int depth();
// Tests set the depth to reach the bound.
void setDepth(int depth);

// Raises the depth for the lifetime of the scope, or refuses (allowed() false) and
// leaves it untouched when that would reach kRefusedDepth.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool allowed() const { return m_allowed; }

private:
    bool m_allowed;
};

} // namespace ClassifierNesting
