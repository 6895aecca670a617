// A label used as a button: a left click (press and release on it) runs its command.
#pragma once

#include <QLabel>
#include <functional>

namespace tallowin {

class ClickLabel final : public QLabel {
public:
    ClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
};

} // namespace tallowin
