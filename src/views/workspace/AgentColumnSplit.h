#pragma once

// How the agent column shares its width between the status column and the chat. The
// chat keeps room to read (as wide as the centre column's pages need); the status
// column gives way first: at its stored width while the chat has that room, narrower
// down to its minimum, and folded into a strip of its cards' marks when even its
// minimum would take the chat's room. A folded column has no divider.
struct AgentColumnSplit {
    static constexpr int statusMinWidth = 240;
    static constexpr int statusMaxWidth = 720;
    // The chat's reading room: the centre column's room for its pages, so that at the
    // default window the two reading columns are equally wide.
    static constexpr int chatRoomWidth = 600;
    // The folded status column: one column of card marks.
    static constexpr int stripWidth = 36;
    // An agent column this wide reads with the status column folded.
    static constexpr int foldedAgentWidth = stripWidth + chatRoomWidth;

    int statusWidth = 0; // the strip's width while folded
    bool statusFolded = false;
    int chatWidth = 0;

    // `statusWish` is the stored width, taken within the column's bounds.
    static AgentColumnSplit of(int agentWidth, double statusWish);
};
