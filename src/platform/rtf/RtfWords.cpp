/*
 * Maps the name of an RTF control word to the Word value that stands for it, plus a character for
 * words that simply name one. The table is built on the first lookup and only read afterwards.
 * Several names may share one Word, which is how variants that are treated alike are merged. Names
 * are stored without backslash or number, so "\fs24" has to be looked up as "fs".
 */
#include "platform/rtf/RtfWords.h"

#include <unordered_map>

namespace tallowin::rtf {

namespace {
    using Table = std::unordered_map<std::string_view, WordInfo>;

    // Enters each name under the same Word, leaving the rest of WordInfo at its defaults. The keys
    // are views, not copies, so the names must outlive the table; the string literals passed here
    // do. emplace keeps the first entry, so a name listed twice would silently hold on to its
    // earlier meaning.
    void AddAll(Table& table, std::initializer_list<std::string_view> names, Word word)
    {
        for (const std::string_view name : names)
            table.emplace(name, WordInfo { word });
    }

    Table MakeTable()
    {
        Table t;
        AddAll(t, { "fonttbl" }, Word::FontTable);
        AddAll(t, { "colortbl" }, Word::ColorTable);
        AddAll(t, { "pn" }, Word::Pn);
        AddAll(t, { "listtable" }, Word::ListTable);
        AddAll(t, { "list" }, Word::List);
        AddAll(t, { "listlevel" }, Word::ListLevel);
        AddAll(t, { "listoverridetable" }, Word::ListOverrideTable);
        AddAll(t, { "listoverride" }, Word::ListOverride);
        // Matching is on the whole name, so "header" does not cover "headerl" and each variant
        // needs its own entry. "pntext" and "listtext" hold the ready-made bullet or number for
        // readers that do not understand lists; as the list words are recognised here, reading
        // that text too would show the marker twice. "shppict" and "nonshppict" carry the same
        // picture in two forms, and both are listed. Names are case-sensitive, hence the capital
        // in "mmathPr".
        AddAll(t,
            { "stylesheet", "info", "pict", "pntext", "listtext", "header", "headerl", "headerr",
                "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
                "objdata", "themedata", "colorschememapping", "latentstyles", "datastore",
                "xmlnstbl", "rsidtbl", "generator", "filetbl", "revtbl", "pgdsctbl", "mmathPr",
                "bkmkstart", "bkmkend", "shp", "shpinst", "nonshppict", "shppict", "xe", "tc",
                "template", "listpicture", "author", "operator", "title", "subject", "comment",
                "keywords", "doccomm", "company", "atnid", "atnauthor", "objclass" },
            Word::SkippedDestination);
        // Kept out of the skipped group because the instruction holds a link's target, while
        // "fldrslt" further down holds the text shown for it.
        AddAll(t, { "fldinst" }, Word::FieldInstruction);
        AddAll(t, { "ansi" }, Word::Ansi);
        AddAll(t, { "mac" }, Word::Mac);
        AddAll(t, { "pc" }, Word::Pc);
        AddAll(t, { "pca" }, Word::Pca);
        AddAll(t, { "ansicpg" }, Word::AnsiCodePage);
        AddAll(t, { "deff" }, Word::DefaultFont);
        AddAll(t, { "par" }, Word::Par);
        // The nested-table forms share a Word with the plain ones, so the nesting depth of a cell
        // or row cannot be told from the lookup.
        AddAll(t, { "cell", "nestcell" }, Word::Cell);
        AddAll(t, { "row", "nestrow" }, Word::Row);
        AddAll(t, { "page", "sect", "column" }, Word::Break);
        AddAll(t, { "line" }, Word::Line);
        AddAll(t, { "tab" }, Word::Tab);
        AddAll(t, { "pard" }, Word::Pard);
        AddAll(t, { "ql" }, Word::AlignLeft);
        AddAll(t, { "qr" }, Word::AlignRight);
        AddAll(t, { "qc" }, Word::AlignCenter);
        AddAll(t, { "qj", "qd" }, Word::AlignJustify);
        AddAll(t, { "ls" }, Word::ListOverrideIndex);
        AddAll(t, { "ilvl" }, Word::ListLevelIndex);
        AddAll(t, { "plain" }, Word::Plain);
        AddAll(t, { "f" }, Word::Font);
        AddAll(t, { "fs" }, Word::FontSize);
        AddAll(t, { "b" }, Word::Bold);
        AddAll(t, { "i" }, Word::Italic);
        // Dashed, dotted, double, wavy and thick underlines all become the same Word, so the style
        // of the line is lost at this point. "ulnone" has an entry of its own, since it ends
        // underlining.
        AddAll(t,
            { "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
                "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                "ulwave" },
            Word::Underline);
        AddAll(t, { "ulnone" }, Word::UnderlineNone);
        AddAll(t, { "strike", "striked" }, Word::Strike);
        AddAll(t, { "cf" }, Word::ColorIndex);
        // Three ways of colouring the background end in one Word; which of them was written is not
        // kept.
        AddAll(t, { "highlight", "cb", "chcbpat" }, Word::Background);
        AddAll(t, { "super" }, Word::Super);
        AddAll(t, { "sub" }, Word::Sub);
        AddAll(t, { "nosupersub" }, Word::NoSuperSub);
        AddAll(t, { "up" }, Word::Up);
        AddAll(t, { "dn" }, Word::Down);
        AddAll(t, { "v" }, Word::Hidden);
        AddAll(t, { "field" }, Word::Field);
        AddAll(t, { "fldrslt" }, Word::FieldResult);
        AddAll(t, { "af" }, Word::AssocFont);
        AddAll(t, { "afs" }, Word::AssocFontSize);
        AddAll(t, { "ab" }, Word::AssocBold);
        AddAll(t, { "ai" }, Word::AssocItalic);
        AddAll(t, { "loch" }, Word::LowAnsi);
        AddAll(t, { "hich" }, Word::HighAnsi);
        AddAll(t, { "dbch" }, Word::DoubleByte);
        AddAll(t, { "rtlch" }, Word::RightToLeft);
        AddAll(t, { "ltrch" }, Word::LeftToRight);
        AddAll(t, { "u" }, Word::Unicode);
        AddAll(t, { "uc" }, Word::UnicodeSkip);
        AddAll(t, { "fcharset" }, Word::FontCharset);
        AddAll(t, { "red" }, Word::Red);
        AddAll(t, { "green" }, Word::Green);
        AddAll(t, { "blue" }, Word::Blue);
        AddAll(t, { "listid" }, Word::ListId);
        AddAll(t, { "levelnfc", "levelnfcn" }, Word::LevelNumberFormat);
        AddAll(t, { "pnlvlblt" }, Word::PnBullet);
        AddAll(t, { "pnlvlbody" }, Word::PnBody);
        AddAll(t, { "pnlvlcont" }, Word::PnContinue);
        AddAll(t, { "pnlvl" }, Word::PnLevel);
        AddAll(t, { "pndec" }, Word::PnDecimal);
        AddAll(t, { "pnucltr" }, Word::PnUpperLetter);
        AddAll(t, { "pnlcltr" }, Word::PnLowerLetter);
        AddAll(t, { "pnucrm" }, Word::PnUpperRoman);
        AddAll(t, { "pnlcrm" }, Word::PnLowerRoman);
        // These words stand for one character each, so they share Word::Special and carry the
        // character in the table: "emdash" yields U+2014. The field is a single char16_t, so a
        // character outside the Basic Multilingual Plane would not fit.
        const std::pair<std::string_view, char16_t> specials[] = {
            { "emdash", u'\u2014' },
            { "endash", u'\u2013' },
            { "lquote", u'\u2018' },
            { "rquote", u'\u2019' },
            { "ldblquote", u'\u201C' },
            { "rdblquote", u'\u201D' },
            { "bullet", u'\u2022' },
            { "emspace", u'\u2003' },
            { "enspace", u'\u2002' },
            { "qmspace", u'\u2005' },
            { "zwj", u'\u200D' },
            { "zwnj", u'\u200C' },
            { "ltrmark", u'\u200E' },
            { "rtlmark", u'\u200F' },
        };
        for (const auto& [name, character] : specials)
            t.emplace(name, WordInfo { Word::Special, character });
        return t;
    }
} // namespace

WordInfo LookUpWord(std::string_view name)
{
    // A function-local static is initialised once even when several threads make the first call
    // together, and concurrent lookups in the constant table need no lock.
    static const Table table = MakeTable();
    const auto found = table.find(name);
    // An unlisted name gives a default WordInfo rather than an error, so callers need no separate
    // check for a missing entry. The result is a copy and does not refer into the table.
    return found == table.end() ? WordInfo {} : found->second;
}

} // namespace tallowin::rtf
