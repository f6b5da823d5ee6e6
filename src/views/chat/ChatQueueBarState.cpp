#include "views/chat/ChatQueueBarState.h"

ChatQueueBarState ChatQueueBarState::from(const Inputs& inputs)
{
    ChatQueueBarState state;
    if (inputs.editingMessage) {
        state.shown = Shown::editingBanner;
        return state;
    }
    if (!inputs.hasQueuedPrompt && !inputs.isEditingQueue)
        return state;

    const bool editing = inputs.isEditingQueue;
    state.shown = editing ? Shown::queueEditCard : Shown::queuedCard;
    state.editingBadge = editing;
    state.queuedHint = !editing;
    state.multitasking = inputs.multitask;
    state.editQueued = !editing;
    state.deleteQueued = true;
    state.sendNow = !editing;
    state.attachmentStrip = inputs.hasQueuedAttachments && !editing;
    // Any stored text counts, blank or not: the preview shows what is stored, and a
    // queue of attachments alone has none.
    state.preview = !inputs.queuedPrompt.isEmpty();
    return state;
}
