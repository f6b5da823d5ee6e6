/*
 * Splits a width by giving the status column what the chat's minimum leaves over.
 */
#include "views/workspace/AgentColumnSplit.h"

#include "views/common/PanelResizeHandle.h"

#include <algorithm>
#include <cmath>

AgentColumnSplit AgentColumnSplit::of(int agentWidth, double statusWish)
{
    const int divider = PanelResizeHandle::thickness;
    const int wished = std::clamp(int(std::lround(statusWish)), statusMinWidth, statusMaxWidth);
    // At 700 wide, less than 240 remains beside the chat's 600, so the result is a strip of 36 and
    // a chat of 664.
    const int narrowed = std::min(wished, agentWidth - divider - chatRoomWidth);
    if (narrowed >= statusMinWidth)
        return {narrowed, false, agentWidth - divider - narrowed};
    return {stripWidth, true, std::max(0, agentWidth - stripWidth)};
}
