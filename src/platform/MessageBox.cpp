#include "platform/MessageBox.h"

#include <QMessageBox>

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
    MessageIcon icon, MessageButtons buttons)
{
    if (responder)
        return responder({ owner, text, caption, icon, buttons });
    const bool yesNo = buttons == MessageButtons::YesNo;
    QMessageBox box(QtIcon(icon), caption, text,
        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    if (yesNo)
        box.setEscapeButton(QMessageBox::No);
    const int pressed = box.exec();
    if (!yesNo)
        return MessageResult::Ok;
    return pressed == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
}

void SetMessageBoxResponderForTesting(MessageBoxResponder newResponder)
{
    responder = std::move(newResponder);
}

} // namespace tallowin
