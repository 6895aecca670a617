/*
 * Shows a QMessageBox for the program's own icon, button and result types and translates the press
 * back. ShowMessageBox first settles which button Enter presses, then asks the responder if one is
 * set, and only otherwise builds a box. Each set of buttons has its own branch, since they differ
 * in what closing the box means.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace tallowin {

namespace {
    MessageBoxResponder responder;

    QMessageBox::Icon QtIcon(MessageIcon icon)
    {
        switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
        }
        return QMessageBox::NoIcon;
    }
} // namespace

MessageResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
    MessageIcon icon, MessageButtons buttons, std::optional<MessageResult> defaultButton)
{
    const MessageResult first
        = buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
    const MessageResult pressedOnEnter = defaultButton.value_or(first);
    // The responder receives the default already resolved, so a test sees Yes or Ok even where the
    // caller named no button.
    if (responder)
        return responder({ owner, text, caption, icon, buttons, pressedOnEnter });
    QMessageBox box(QtIcon(icon), caption, text, QMessageBox::NoButton, owner);
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        // There is nothing to choose, so closing the box counts as Ok too.
        return MessageResult::Ok;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default other than No, even one that is not in this box, falls back to Yes.
        box.setDefaultButton(
            pressedOnEnter == MessageResult::No ? QMessageBox::No : QMessageBox::Yes);
        // Escape and the close box answer neither Yes nor No: a hidden Cancel button takes
        // them, so that only a press of No means No.
        box.addButton(QMessageBox::Cancel)->hide();
        // Looks the button up by its standard kind, so it has to come after Cancel was added.
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == box.button(QMessageBox::Yes))
            return MessageResult::Yes;
        return box.clickedButton() == box.button(QMessageBox::No) ? MessageResult::No
                                                                  : MessageResult::Cancel;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(
            pressedOnEnter == MessageResult::Cancel ? QMessageBox::Cancel : QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
    return MessageResult::Ok;
}

// An empty function brings the real boxes back.
void SetMessageBoxResponderForTesting(MessageBoxResponder newResponder)
{
    responder = std::move(newResponder);
}

} // namespace tallowin
