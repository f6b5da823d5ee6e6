#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class ChatAddMenu;
class ChatMultilineInput;
class ChatPanelActions;
class ChatPanelController;
class ChatSessionCommands;
class ComposerAttachmentTiles;
class ComposerDictation;
class ComposerInputBox;
class LiveState;
class ComposerSymbolButton;
class ModelPickerMenu;
class ModelRegistry;
class PlainButton;
class QScrollArea;
class QVBoxLayout;
class RunCommands;
class SpeechRecognitionService;
class StudioPreferences;

// The chat composer at the foot of the agent chat panel: one rounded card holding the
// input box (the pending attachments above the text, lit while files are dragged over
// it) and the toolbar (add menu, dictation, model picker, stop while the agent runs,
// send). The text is the controller's input both ways; what is sent, and how, is the
// controller's. Files dropped, pasted or picked attach and open their folders as the
// project; paths typed into the text only attach.
class ChatComposer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTextMinHeight = 80;
    static constexpr int kTextMinHeightWithAttachments = 64;
    static constexpr int kTextMaxHeight = 320;
    static constexpr int kAttachmentRowMaxHeight = 78;

    // Null `speech` dictates through the real recogniser.
    ChatComposer(const LiveState& live, RunCommands& runs, ChatSessionCommands& sessions, ChatPanelActions& chatPanel,
                 ModelRegistry& registry, StudioPreferences& prefs,
                 ChatPanelController& controller, std::unique_ptr<SpeechRecognitionService> speech = {},
                 QWidget* parent = nullptr);
    ~ChatComposer() override;

    // "Clear Chat" in the add menu: the chat is saved, then emptied, then its stored
    // message file is written empty.
    void clearChat();
    // The placeholder the text shows for the current edit and run state.
    QString placeholder() const;

    ComposerAttachmentTiles* attachmentTiles() const { return m_attachmentTiles; }
    QWidget* attachmentRow() const { return m_attachmentRow; }
    ChatMultilineInput* input() const { return m_input; }
    ComposerInputBox* inputBox() const { return m_inputBox; }
    ChatAddMenu* addMenu() const { return m_addMenu; }
    ComposerSymbolButton* micButton() const { return m_mic; }
    ModelPickerMenu* modelPicker() const { return m_modelPicker; }
    PlainButton* stopButton() const { return m_stop; }
    ComposerSymbolButton* sendButton() const { return m_send; }
    bool isDropTargeted() const;
    ComposerDictation* dictation() const { return m_dictation; }
    SpeechRecognitionService& speech() const { return *m_speech; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildInputBox();
    QWidget* buildToolbar();
    void wireAddMenu();
    void refreshPlaceholder();
    void refreshAttachments();
    void refreshSendButton();
    void refreshMic();
    void refreshRunning();
    // The text grows with its lines between its minimum and 320 points.
    void fitInputHeight();

    const LiveState& m_live;
    RunCommands& m_runs;
    ChatSessionCommands& m_sessions;
    ChatPanelActions& m_chatPanel;
    ModelRegistry& m_registry;
    StudioPreferences& m_prefs;
    ChatPanelController& m_controller;
    std::unique_ptr<SpeechRecognitionService> m_speech;
    ComposerDictation* m_dictation = nullptr;

    ComposerInputBox* m_inputBox = nullptr;
    QWidget* m_attachmentRow = nullptr;
    QScrollArea* m_attachmentScroll = nullptr;
    ComposerAttachmentTiles* m_attachmentTiles = nullptr;
    QVBoxLayout* m_textMargins = nullptr;
    ChatMultilineInput* m_input = nullptr;
    ChatAddMenu* m_addMenu = nullptr;
    ComposerSymbolButton* m_mic = nullptr;
    ModelPickerMenu* m_modelPicker = nullptr;
    PlainButton* m_stop = nullptr;
    ComposerSymbolButton* m_send = nullptr;
};
