#pragma once

#include <QString>

// What the queue bar above the composer shows, decided from the engine's one queued
// prompt, the message under edit and the queue mode alone, so every combination can be
// checked without a widget.
//
// A message edit wins over the queued prompt (the banner offers only to cancel it);
// otherwise the card shows while a prompt waits or is loaded into the composer. While
// it is loaded, the stored text stays as the preview and only "Delete" remains, since
// sending or re-editing would race the composer's copy.
struct ChatQueueBarState {
    enum class Shown { none, editingBanner, queuedCard, queueEditCard };

    struct Inputs {
        bool editingMessage = false;   // a sent message is loaded for editing
        bool hasQueuedPrompt = false;  // the engine's rule: non-blank text or attachments
        bool isEditingQueue = false;   // the queued prompt is loaded into the composer
        QString queuedPrompt;          // the stored text, untrimmed
        bool hasQueuedAttachments = false;
        bool multitask = false;        // the queue mode runs prompts beside the busy run
    };

    Shown shown = Shown::none;
    // The card's header, left to right, and its two lower rows.
    bool editingBadge = false;  // "Editing"
    bool queuedHint = false;    // "1 Queued" ↩ "to Send"
    bool multitasking = false;  // "Multitasking"
    bool editQueued = false;    // button "Edit Queued"
    bool deleteQueued = false;  // button "Delete"
    bool sendNow = false;       // button "Send now"
    bool attachmentStrip = false;
    bool preview = false;

    static ChatQueueBarState from(const Inputs& inputs);

    bool isCard() const { return shown == Shown::queuedCard || shown == Shown::queueEditCard; }
    bool operator==(const ChatQueueBarState&) const = default;
};
