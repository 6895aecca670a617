// Answers every message box while it lives and keeps what each box said.
#pragma once

#include "platform/MessageBox.h"

#include <QWidget>
#include <QWindow>
#include <deque>
#include <vector>

namespace tallowin::testing {

class BoxRecorder {
public:
    // Yes/No and OK/Cancel boxes are answered from `answers` in turn, then with No or Cancel;
    // OK boxes with Ok.
    explicit BoxRecorder(std::deque<MessageResult> answers = {})
        : answers_(std::move(answers))
    {
        SetMessageBoxResponderForTesting([this](const MessageBoxRequest& box) {
            boxes.push_back(box);
            ownersOnScreen.push_back(box.owner != nullptr && box.owner->windowHandle() != nullptr
                && box.owner->windowHandle()->isVisible());
            if (box.buttons == MessageButtons::Ok)
                return MessageResult::Ok;
            if (!answers_.empty()) {
                const MessageResult answer = answers_.front();
                answers_.pop_front();
                return answer;
            }
            return box.buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Cancel;
        });
    }
    ~BoxRecorder() { SetMessageBoxResponderForTesting({}); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<MessageBoxRequest> boxes;
    // For each box: whether its owner's window was on screen when the box came, so that the
    // box could be placed over it.
    std::vector<bool> ownersOnScreen;

private:
    std::deque<MessageResult> answers_;
};

} // namespace tallowin::testing
