#include "views/workspace/WorkspaceColumnWidths.h"

#include "views/common/PanelResizeHandle.h"
#include "views/workspace/AgentColumnSplit.h"

#include <algorithm>
#include <cmath>

double WorkspaceColumnWidths::agentMaxWidth(double windowWidth)
{
    const double others = sidebarMinWidth + centreRoomWidth + 2.0 * PanelResizeHandle::thickness;
    return std::max(double(agentMinWidth), std::min(windowWidth - others, 0.85 * windowWidth));
}

WorkspaceColumnWidths WorkspaceColumnWidths::of(const Wishes& wishes)
{
    const int divider = PanelResizeHandle::thickness;
    const int w = std::max(wishes.windowWidth, minimumWidth);
    const int sidebarWish = std::clamp(int(std::lround(wishes.sidebarWidth)), sidebarMinWidth, sidebarMaxWidth);
    WorkspaceColumnWidths out;
    if (wishes.agentHidden) {
        out.sidebar = std::min(sidebarWish, std::max(sidebarMinWidth, w - divider - centreMinWidth));
        out.centre = w - out.sidebar - divider;
        return out;
    }

    const int maximum = int(std::lround(agentMaxWidth(w)));
    const int agentWish = std::max(agentMinWidth, int(std::lround(wishes.agentWidth)));
    // The agent column that gives the chat its room (or the wish, when narrower): the
    // sidebar gives way before the centre has to share with it.
    const int readingAgent = std::min(agentWish, AgentColumnSplit::foldedAgentWidth);
    out.sidebar = std::min(sidebarWish, std::max(sidebarMinWidth, w - 2 * divider - centreRoomWidth - readingAgent));

    const int rest = w - out.sidebar - 2 * divider;
    const int besideCentreRoom = rest - centreRoomWidth;
    if (besideCentreRoom >= AgentColumnSplit::foldedAgentWidth) {
        out.agentRoom = std::max(agentMinWidth, std::min(maximum, besideCentreRoom));
    } else {
        // The folded chat as wide as the centre: agent − strip = rest − agent.
        const int even = (rest + AgentColumnSplit::stripWidth + 1) / 2;
        out.agentRoom = std::max(agentNarrowestWidth, even);
    }
    out.agent = std::min(agentWish, out.agentRoom);
    out.centre = rest - out.agent;
    return out;
}
