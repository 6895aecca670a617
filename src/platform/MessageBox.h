// Message boxes shaped like the program's own: an owner window, a text, a caption, one icon and
// one set of buttons. Tests replace the screen with a responder that answers each box.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tallowin {

enum class MessageIcon { None, Information, Warning, Question, Stop };
enum class MessageButtons { Ok, YesNo, OkCancel };
enum class MessageResult { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageResult defaultButton = MessageResult::Ok; // the button Enter presses
};

// Shows a modal box and returns the button pressed. Closing a box with a choice or pressing
// Escape in it answers Cancel, a Yes/No box's too: neither Yes nor No was chosen. Enter
// presses `defaultButton`, without one the first button (No where Yes would lose work).
MessageResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
    MessageIcon icon, MessageButtons buttons = MessageButtons::Ok,
    std::optional<MessageResult> defaultButton = std::nullopt);

using MessageBoxResponder = std::function<MessageResult(const MessageBoxRequest&)>;
// Test seam: while a responder is set no box is shown; the responder answers instead.
void SetMessageBoxResponderForTesting(MessageBoxResponder responder);

} // namespace tallowin
