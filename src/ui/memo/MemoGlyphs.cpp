#include "ui/memo/MemoGlyphs.h"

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
        static const char* const letters = "BIU";
        painter.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter,
            QString(QLatin1Char(letters[static_cast<int>(glyph)])));
    }

    // Five lines of text, long and short in turn, placed as the alignment places them.
    void DrawLines(QPainter& painter, MemoGlyph glyph)
    {
        for (int line = 0; line < 5; ++line) {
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

    QPixmap Draw(MemoGlyph glyph)
    {
        QPixmap picture(Side, Side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setPen(Qt::black);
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
        return picture;
    }
} // namespace

QIcon MemoGlyphIcon(MemoGlyph glyph)
{
    return { Draw(glyph) };
}

} // namespace tallowin
