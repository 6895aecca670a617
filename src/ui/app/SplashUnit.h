// The splash window: the program's picture, without a border, for a few seconds at start-up.
#pragma once

#include <QDialog>
#include <optional>

class QTimer;

namespace tallowin {

class TSplashForm final : public QDialog {
public:
    static constexpr int DisplayTimeMs = 4000;

    explicit TSplashForm(QWidget* owner);

    // Test seam: how long the splash stays; std::nullopt restores DisplayTimeMs.
    static void SetDisplayTimeForTesting(std::optional<int> milliseconds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SplashTimerTimer();

    QTimer* SplashTimer;
};

} // namespace tallowin
