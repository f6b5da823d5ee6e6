#pragma once

class LiveState;
class PlansThoughtsView;

// Keeps a thought log view in step with the engine: its thought log, busy flag, start
// of the thinking phase and compact live status. The cards are rebuilt only when the
// thought log is published anew; the header's elapsed time follows the engine's
// once-a-second thinking counter. The connections end with the view.
void feedPlansThoughts(PlansThoughtsView& view, const LiveState& live);
