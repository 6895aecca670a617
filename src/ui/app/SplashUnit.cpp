/*
 * Shows the start-up picture in a borderless window of fixed size and closes it by itself when a
 * timer runs out. The constructor builds the window and sets the interval, but the clock starts
 * only with the show event, so time spent before showing doesn't shorten the display.
 */
#include "ui/app/SplashUnit.h"

#include "platform/Pictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <optional>

namespace tallowin {

namespace {
    // Read once, in the constructor: a value set later doesn't affect a splash already made. Empty
    // gives DisplayTimeMs.
    std::optional<int> displayTimeForTesting;
}

TSplashForm::TSplashForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , SplashTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("SplashForm"));
    setFixedSize(400, 288);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(0, 0, 400, 288);
    image->setPixmap(ScreenPicture(QStringLiteral(":/pictures/splash.png"), image->size(), this));
    image->setScaledContents(true);

    SplashTimer->setObjectName(QStringLiteral("SplashTimer"));
    SplashTimer->setInterval(displayTimeForTesting.value_or(DisplayTimeMs));
    connect(SplashTimer, &QTimer::timeout, this, &TSplashForm::SplashTimerTimer);
    // On an available area of 1920 x 1040 at the origin, the centre (959, 519) less the window's
    // own (199, 143) puts the corner at (760, 376).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::SetDisplayTimeForTesting(std::optional<int> milliseconds)
{
    displayTimeForTesting = milliseconds;
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSplashForm::FormShow()
{
    SplashTimer->start();
}

void TSplashForm::SplashTimerTimer()
{
    // A QTimer repeats unless told otherwise; without the stop it would fire again after the
    // close.
    SplashTimer->stop();
    close();
}

} // namespace tallowin
