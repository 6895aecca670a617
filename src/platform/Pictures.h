// The program's pictures at the resolution of the screen they are shown on.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

namespace tallowin {

// The picture at `path` for `size` device-independent pixels on `widget`'s screen: drawn from
// its larger version ("name@2x.png") where the screen is scaled, so that it stays sharp.
QPixmap ScreenPicture(const QString& path, QSize size, const QWidget* widget);

} // namespace tallowin
