#include "services/tools/ToolContext.h"

namespace {

thread_local const ToolContext* currentContext = nullptr;

} // namespace

const ToolContext* ToolContext::current()
{
    return currentContext;
}

ToolContextScope::ToolContextScope(const ToolContext& context) : m_previous(currentContext)
{
    currentContext = &context;
}

ToolContextScope::~ToolContextScope()
{
    currentContext = m_previous;
}
