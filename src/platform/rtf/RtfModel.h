// What the reader extracts from an RTF document before it becomes a QTextDocument: paragraphs
// of runs with their attributes, plus the font and colour tables the runs refer to.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tallowin::rtf {

// A colour as 0xAARRGGBB, the layout of QRgb, so that the model needs no GUI library.
using Rgb = unsigned int;
inline constexpr Rgb MakeRgb(int red, int green, int blue)
{
    return 0xFF000000U | ((static_cast<Rgb>(red) & 0xFF) << 16)
        | ((static_cast<Rgb>(green) & 0xFF) << 8) | (static_cast<Rgb>(blue) & 0xFF);
}

enum class VerticalPosition { Normal, Super, Sub };

struct CharFormat {
    int font = -1; // number in the font table; -1: the document's default font
    int halfPoints = 24; // \fs: size in half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0; // index in the colour table; 0: the automatic colour
    int background = 0; // \highlight, \cb, \chcbpat: index in the colour table; 0: none
    VerticalPosition position = VerticalPosition::Normal;
    int link = -1; // index in DocumentModel::links; -1: not part of a link
    bool hidden = false; // \v

    bool operator==(const CharFormat&) const = default;
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads the defaulted comparison
    auto operator<=>(const CharFormat&) const = default;
};

enum class Alignment { Left, Right, Center, Justify };
enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct Run {
    CharFormat format;
    QString text;
};

struct Paragraph {
    Alignment alignment = Alignment::Left;
    ListKind list = ListKind::None;
    int level = 0; // list nesting, 0 for the outermost
    CharFormat markFormat; // the format at the paragraph mark: the look of an empty line
    std::vector<Run> runs;
};

struct Font {
    QString name;
    int codePage = 0; // from \fcharset; 0: the document's code page
};

struct DocumentModel {
    std::vector<Paragraph> paragraphs;
    std::map<int, Font> fonts;
    int defaultFont = 0;
    std::vector<std::optional<Rgb>> colors; // std::nullopt: the automatic colour
    std::vector<QString> links; // the addresses of HYPERLINK fields
    bool plain = false; // plain text: every run and paragraph in the document's default formats
};

} // namespace tallowin::rtf
