#include "platform/Pictures.h"

#include <QIcon>
#include <QWidget>

namespace tallowin {

QPixmap ScreenPicture(const QString& path, QSize size, const QWidget* widget)
{
    // An icon looks for the "@2x" file beside `path` and scales the best one to the size asked.
    return QIcon(path).pixmap(size, widget->devicePixelRatio());
}

} // namespace tallowin
