// The control words the reader acts on, looked up once per word.
#pragma once

#include <string_view>

namespace tallowin::rtf {

enum class Word {
    Unknown,
    // destinations
    FontTable,
    ColorTable,
    Pn,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    FieldInstruction, // \fldinst
    SkippedDestination, // stylesheet, pictures, headers, \pntext, \listtext...
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    // paragraphs and breaks
    Par,
    Cell,
    Row,
    Break, // \page, \sect: ends a paragraph that holds text
    Line,
    Tab,
    Pard,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    ListOverrideIndex, // \ls
    ListLevelIndex, // \ilvl
    // characters
    Plain,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    ColorIndex,
    Background, // \highlight, \cb, \chcbpat
    Super,
    Sub,
    NoSuperSub,
    Up, // \upN: raised by N half points
    Down, // \dnN
    Hidden, // \v
    Field,
    FieldResult,
    // associated character formatting, and which kind of text it applies to
    AssocFont,
    AssocFontSize,
    AssocBold,
    AssocItalic,
    LowAnsi, // \loch
    HighAnsi, // \hich
    DoubleByte, // \dbch
    RightToLeft, // \rtlch
    LeftToRight, // \ltrch
    Unicode,
    UnicodeSkip,
    Special, // a word that stands for one character (\emdash, \bullet...)
    // inside the font, colour and list tables
    FontCharset,
    Red,
    Green,
    Blue,
    ListId,
    LevelNumberFormat,
    PnBullet,
    PnBody,
    PnContinue,
    PnLevel, // \pnlvlN, an outline level
    PnDecimal,
    PnUpperLetter,
    PnLowerLetter,
    PnUpperRoman,
    PnLowerRoman,
};

struct WordInfo {
    Word word = Word::Unknown;
    char16_t character = 0; // Word::Special: the character it stands for
};

WordInfo LookUpWord(std::string_view name);

} // namespace tallowin::rtf
