// The small pictures on the memo toolbar's buttons, drawn when first asked for.
#pragma once

#include <QIcon>

namespace tallowin {

enum class MemoGlyph { Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, Bullet };

QIcon MemoGlyphIcon(MemoGlyph glyph);

} // namespace tallowin
