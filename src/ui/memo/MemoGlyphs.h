// The small pictures on the memo toolbar's buttons, drawn as lines and letters at whatever size
// and scale the screen asks for, in a colour of the theme's palette.
#pragma once

#include <QIcon>

namespace tallowin {

enum class MemoGlyph { Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, Bullet };

// The glyph in `colour`, in `disabled` on a disabled button.
QIcon MemoGlyphIcon(MemoGlyph glyph, const QColor& colour, const QColor& disabled);

} // namespace tallowin
