/*
 * Converts QColor to the plain Rgb that the contrast functions take, and keeps derived colours
 * current through an event filter on the widget.
 */
#include "platform/ThemeColours.h"

#include <QEvent>
#include <QWidget>
#include <vector>

namespace tallowin {

namespace {
    Rgb ToRgb(const QColor& colour)
    {
        // The colour may be held as HSV or another model, so it is converted first; alpha is
        // dropped.
        const QColor rgb = colour.toRgb();
        return { static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
            static_cast<std::uint8_t>(rgb.blue()) };
    }

    // The widget is its parent and deletes it, so the stored function lives no longer than the
    // widget.
    class PaletteFollower final : public QObject {
    public:
        PaletteFollower(QWidget* widget, std::function<void()> apply)
            : QObject(widget)
            , apply_(std::move(apply))
        {
            widget->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == parent() && event->type() == QEvent::PaletteChange)
                apply_();
            // False lets the widget handle the event as well.
            return false;
        }

    private:
        std::function<void()> apply_;
    };
} // namespace

double Contrast(const QColor& a, const QColor& b)
{
    return ContrastRatio(ToRgb(a), ToRgb(b));
}

QColor Readable(const QColor& design, std::initializer_list<QColor> against, double designContrast)
{
    std::vector<Rgb> backgrounds;
    for (const QColor& colour : against)
        backgrounds.push_back(ToRgb(colour));
    const Rgb readable = ReadableColour(ToRgb(design), backgrounds, designContrast);
    return { readable.red, readable.green, readable.blue };
}

void FollowPalette(QWidget* widget, std::function<void()> apply)
{
    // Called before the move below, which may leave apply empty.
    apply();
    new PaletteFollower(widget, std::move(apply));
}

} // namespace tallowin
