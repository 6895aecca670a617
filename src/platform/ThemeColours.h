// The colours the windows fix (a tint, a red, a band behind a header), made readable at run time
// against the palette the desktop's theme gives: see core/colour/Contrast.h.
#pragma once

#include "core/colour/Contrast.h"

#include <QColor>
#include <functional>
#include <initializer_list>

class QWidget;

namespace tallowin {

double Contrast(const QColor& a, const QColor& b);

// `design` where it reads against each of `against` at MinimumContrast or at `designContrast`,
// the contrast the design's own pair has; else the nearest readable colour of its hue.
QColor Readable(const QColor& design, std::initializer_list<QColor> against,
    double designContrast = MinimumContrast);

// Calls `apply` now and again whenever `widget`'s palette changes (the theme was switched), so
// that the colours worked out from it follow. `apply` must not set `widget`'s own palette.
void FollowPalette(QWidget* widget, std::function<void()> apply);

} // namespace tallowin
