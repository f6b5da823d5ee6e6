#pragma once

// The widths the main window's row shows: the sidebar, the centre column and the agent
// column (whose chat and status column `AgentColumnSplit` shares out), each beside an
// 8-point divider. The stored widths are wishes; what a window too narrow for them shows
// follows one order of giving way:
//
// 1. The agent column is its wished width, at most `agentMaxWidth`, and the centre takes
//    the rest while it keeps its pages' room (`centreRoomWidth`); inside the agent
//    column the status column gives way first (narrower, then folded to a strip).
// 2. Before the centre and the chat both fall below that room, the sidebar gives way,
//    down to its minimum.
// 3. Then the centre and the chat share what is left evenly (the chat is never narrower
//    than the centre for it), down to the agent column's narrowest (`agentNarrowestWidth`,
//    below the width the user may drag it to); below that the centre alone gives way,
//    down to its own minimum.
//
// A window narrower than the sum of the minimums (`minimumWidth`) is not shown: the view
// holds that minimum. There every column still works: the sidebar at its minimum, the
// centre wide enough for its toolbars, the chat (its status column folded) for a line of
// reading.
struct WorkspaceColumnWidths {
    static constexpr int sidebarMinWidth = 220;
    static constexpr int sidebarMaxWidth = 420;
    // The centre's editor and canvas toolbars, whole.
    static constexpr int centreMinWidth = 340;
    // What the centre's widest page (a studio page, the canvas with its sub-project
    // column) needs to show its controls unscrolled.
    static constexpr int centreRoomWidth = 600;
    // The narrowest the user drags the agent column to, and the least a wish is.
    static constexpr int agentMinWidth = 520;
    // The narrowest a window too small for the minimums shows it: the folded status strip
    // and a chat that still reads.
    static constexpr int agentNarrowestWidth = 400;
    // The narrowest row: each column at its narrowest and both dividers.
    static constexpr int minimumWidth = sidebarMinWidth + centreMinWidth + agentNarrowestWidth + 16;

    struct Wishes {
        int windowWidth = 0;
        double sidebarWidth = 260;
        double agentWidth = 1100;
        bool agentHidden = false;
    };

    int sidebar = 0;
    int centre = 0;
    int agent = 0; // 0 while hidden
    // What the window gives the agent column before its wish counts: a wish up to it is
    // shown whole.
    int agentRoom = 0;

    // max(520, min(W − (220 + centreRoomWidth + 16), 0.85 × W)): room for the sidebar's
    // minimum, the centre's pages and both dividers, and never below the agent column's
    // own minimum.
    static double agentMaxWidth(double windowWidth);
    static WorkspaceColumnWidths of(const Wishes& wishes);
};
