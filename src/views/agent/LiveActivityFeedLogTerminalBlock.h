#pragma once

#include "views/common/LogTailView.h"

// The engine's raw terminal output inside the live activity console: green monospaced
// text that the user can select with the mouse or the keyboard, as tall as its wrapped
// lines so that the console's own scrolling moves it.
class LiveActivityFeedLogTerminalBlock : public LogTailView {
    Q_OBJECT

public:
    explicit LiveActivityFeedLogTerminalBlock(QWidget* parent = nullptr);
};
