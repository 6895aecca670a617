/*
 * Turns a MemoGlyph into a QIcon that is painted on demand. MemoGlyphIcon wraps a GlyphEngine;
 * when Qt asks for a size, paint maps a square of 16 units onto the target and sets the pen, then
 * Draw picks the letter, line or bullet routine. Those routines know nothing of the real size or
 * the colour: they rely on the scale and the pen being set before Draw runs.
 */
#include "ui/memo/MemoGlyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace tallowin {

namespace {
    constexpr int Side = 16;

    void DrawLetter(QPainter& painter, MemoGlyph glyph)
    {
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(13);
        font.setBold(glyph == MemoGlyph::Bold);
        font.setItalic(glyph == MemoGlyph::Italic);
        font.setUnderline(glyph == MemoGlyph::Underline);
        painter.setFont(font);
        // Indexed by the enum's value, Bold 0, Italic 1 and Underline 2, so these three must stay
        // first in MemoGlyph and in this order.
        static const char* const letters = "BIU";
        painter.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter,
            QString(QLatin1Char(letters[static_cast<int>(glyph)])));
    }

    // Five lines of text, long and short in turn, placed as the alignment places them.
    void DrawLines(QPainter& painter, MemoGlyph glyph)
    {
        for (int line = 0; line < 5; ++line) {
            // An 8-wide line starts at (16 - 8) / 2 = 4 when centred and at 16 - 2 - 8 = 6 when
            // right-aligned, where it ends at 13 like the 12-wide ones.
            const int width = line % 2 == 0 ? 12 : 8;
            int left = 2;
            if (glyph == MemoGlyph::AlignCenter)
                left = (Side - width) / 2;
            else if (glyph == MemoGlyph::AlignRight)
                left = Side - 2 - width;
            painter.drawLine(left, 3 + 2 * line, left + width - 1, 3 + 2 * line);
        }
    }

    void DrawBullets(QPainter& painter)
    {
        for (int item = 0; item < 3; ++item) {
            const int y = 3 + 4 * item;
            painter.fillRect(2, y, 2, 2, painter.pen().color());
            painter.drawLine(6, y, 13, y);
        }
    }

    void Draw(QPainter& painter, MemoGlyph glyph)
    {
        switch (glyph) {
        case MemoGlyph::Bold:
        case MemoGlyph::Italic:
        case MemoGlyph::Underline:
            DrawLetter(painter, glyph);
            break;
        case MemoGlyph::AlignLeft:
        case MemoGlyph::AlignCenter:
        case MemoGlyph::AlignRight:
            DrawLines(painter, glyph);
            break;
        case MemoGlyph::Bullet:
            DrawBullets(painter);
            break;
        }
    }

    // Drawn anew for each size, so that at a scale of 1.5 or 2 the lines and letters stay as
    // sharp as at 1, where they are the 16-pixel design.
    class GlyphEngine final : public QIconEngine {
    public:
        GlyphEngine(MemoGlyph glyph, const QColor& colour, const QColor& disabled)
            : glyph_(glyph)
            , colour_(colour)
            , disabled_(disabled)
        {
        }

        void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
        {
            // The painter is the caller's, so the shift, scale and pen set here are undone at the
            // end.
            painter->save();
            painter->translate(rect.topLeft());
            painter->scale(
                rect.width() / static_cast<qreal>(Side), rect.height() / static_cast<qreal>(Side));
            painter->setPen(mode == QIcon::Disabled ? disabled_ : colour_);
            Draw(*painter, glyph_);
            painter->restore();
        }

        QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
        {
            QPixmap picture(size);
            // A new QPixmap's pixels are uninitialised; cleared, they let the button show between
            // the strokes.
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            paint(&painter, QRect(QPoint(), size), mode, state);
            return picture;
        }

        [[nodiscard]] QIconEngine* clone() const override { return new GlyphEngine(*this); }

    private:
        MemoGlyph glyph_;
        QColor colour_;
        QColor disabled_;
    };
} // namespace

QIcon MemoGlyphIcon(MemoGlyph glyph, const QColor& colour, const QColor& disabled)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph, colour, disabled));
}

} // namespace tallowin
