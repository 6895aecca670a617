/*
 * Builds a DocumentModel from the lexer's tokens in one pass. OnToken routes tokens by the
 * destination of the innermost group: body text gathers as pending bytes and then as runs of the
 * current paragraph, while table and field content goes to scratch members that are committed when
 * an entry or group ends. A stack of GroupState copies lets a closing brace restore the
 * formatting. Pending bytes must be flushed before a format change, because a run takes the format
 * in force at the flush. Tables must precede the text that needs them, since code pages and list
 * kinds are resolved during reading.
 */
#include "platform/rtf/RtfParser.h"

#include "platform/rtf/RtfCodePages.h"
#include "platform/rtf/RtfLexer.h"
#include "platform/rtf/RtfWords.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace tallowin::rtf {

namespace {
    // What the content of a group is for. A new group inherits it from its parent, so a nested
    // brace inside a table still belongs to the table. Skip is final for a group and those inside
    // it. List, ListLevel and ListOverride can be entered only from the destination that encloses
    // them.
    enum class Destination {
        Text,
        Skip,
        FontTable,
        ColorTable,
        Pn,
        FieldInstruction,
        ListTable,
        List,
        ListLevel,
        ListOverrideTable,
        ListOverride,
    };

    // Read only when a paragraph ends, so the values in force at the mark count, not those at the
    // first character. Being part of GroupState, they go back to their old values at a closing
    // brace.
    struct ParagraphState {
        Alignment alignment = Alignment::Left;
        ListKind pn = ListKind::None; // from {\*\pn ...}: None, Bullet or Decimal (numbered)
        ListKind pnStyle = ListKind::Decimal; // how a numbered \pn counts
        int listOverride = 0; // \ls: 0 for none
        int level = 0; // \ilvl
    };

    // Associated character formatting (\af, \afs, \ab, \ai) is kept for each kind of text
    // apart: given after \rtlch it is that of right-to-left (complex-script) text, after \dbch
    // that of double-byte (East Asian) text, after \hich that of high-ANSI text. Text of such a
    // kind takes it where it was given, and the regular formatting elsewhere.
    enum TextKind { LowAnsiText, HighAnsiText, DoubleByteText, ComplexText, TextKinds };

    // An empty member means not given, which lets the regular formatting show through. It differs
    // from a given false: \ab0 turns bold off for its kind of text even when the regular text is
    // bold.
    struct Associated {
        std::optional<int> font;
        std::optional<int> halfPoints;
        std::optional<bool> bold;
        std::optional<bool> italic;
    };

    // All that a brace saves and restores. OpenGroup copies the whole state for the new group, so
    // a member added here is inherited by nested groups without further code.
    struct GroupState {
        CharFormat chars; // the regular formatting
        std::array<Associated, TextKinds> associated {};
        TextKind charKind = LowAnsiText; // \loch, \hich, \dbch
        bool rightToLeft = false; // \rtlch, \ltrch
        ParagraphState paragraph;
        Destination destination = Destination::Text;
        int unicodeSkip = 1; // \uc: fallback characters after each \u
        int fieldLink = -1; // in a \field group: the link its instruction gave, if any

        // Direction wins over the character kind: while rightToLeft is set, \loch, \hich and \dbch
        // change charKind but not the result.
        [[nodiscard]] TextKind Kind() const { return rightToLeft ? ComplexText : charKind; }
        // Where \a words go: what was last named, right-to-left text without a name.
        [[nodiscard]] TextKind AssociatedKind() const
        {
            return Kind() == LowAnsiText ? ComplexText : Kind();
        }
        // The format a run really gets. With \fs24 and then \rtlch\afs40, right-to-left text comes
        // out at 40 half points; after \ltrch the regular 24 applies again, and the 40 stays
        // stored for the next \rtlch.
        [[nodiscard]] CharFormat Effective() const
        {
            CharFormat format = chars;
            if (Kind() == LowAnsiText)
                return format;
            const Associated& a = associated[Kind()];
            format.font = a.font.value_or(format.font);
            format.halfPoints = a.halfPoints.value_or(format.halfPoints);
            format.bold = a.bold.value_or(format.bold);
            format.italic = a.italic.value_or(format.italic);
            return format;
        }
    };

    // \fs is kept between 1 and 1638 points, the rich-edit control's own range.
    constexpr int MinHalfPoints = 2;
    constexpr int MaxHalfPoints = 3276;
    constexpr int DefaultHalfPoints = CharFormat {}.halfPoints;
    constexpr int MaxUnicodeSkip = 255;
    constexpr int MaxListLevel = 8;

    int Clamp(int value, int low, int high)
    {
        return std::clamp(value, low, high);
    }

    // A word without a number has parameter 0, so plain \fs and \fs0 both give the default of 24.
    // Of the rest, \fs1 is raised to 2 and \fs5000 lowered to 3276.
    int HalfPoints(int parameter)
    {
        return parameter <= 0 ? DefaultHalfPoints : Clamp(parameter, MinHalfPoints, MaxHalfPoints);
    }

    // The address of a HYPERLINK field instruction: HYPERLINK "address" or HYPERLINK address,
    // or a bookmark in the document with \l "name". Other switches and their arguments are
    // skipped; a switch is never in quotes, so "\x" in quotes is an address (as our writer
    // writes every address). Empty for any other field.
    QString LinkOfInstruction(const QString& instruction)
    {
        const QString text = instruction.trimmed();
        if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        // The length of the word HYPERLINK; the arguments begin after it.
        qsizetype at = 9;
        struct Argument {
            QString text;
            bool quoted = false;
        };
        const auto nextArgument = [&]() -> std::optional<Argument> {
            while (at < text.size() && text.at(at).isSpace())
                ++at;
            if (at >= text.size())
                return std::nullopt;
            if (text.at(at) == QLatin1Char('"')) {
                const qsizetype end = text.indexOf(QLatin1Char('"'), at + 1);
                // Without a closing quote the argument runs to the end of the text. The position
                // may then lie one past the end, which the >= test above accepts.
                const qsizetype stop = end < 0 ? text.size() : end;
                Argument argument { text.mid(at + 1, stop - at - 1), true };
                at = stop + 1;
                return argument;
            }
            const qsizetype start = at;
            while (at < text.size() && !text.at(at).isSpace())
                ++at;
            return Argument { text.mid(start, at - start) };
        };
        QString address;
        while (const std::optional<Argument> argument = nextArgument()) {
            const QString& word = argument->text;
            // Only an unquoted backslash with one letter is a switch. A switch not named below is
            // dropped alone, so a word after it would be taken as the address if there is none
            // yet.
            if (!argument->quoted && word.size() == 2 && word.startsWith(QLatin1Char('\\'))) {
                const QChar option = word.at(1).toLower();
                if (option == QLatin1Char('l')) {
                    // The bookmark is appended to what is there: "a.htm" \l "top" gives a.htm#top,
                    // and \l "top" alone gives #top. The argument has to be consumed here, or the
                    // loop would read it as an address.
                    if (const auto bookmark = nextArgument())
                        address += QLatin1Char('#') + bookmark->text;
                } else if (option == QLatin1Char('o') || option == QLatin1Char('t')) {
                    nextArgument(); // a tip or a target frame
                }
            } else if (address.isEmpty()) {
                // The first address wins; later words are ignored.
                address = word;
            }
        }
        return address;
    }

    ListKind ListKindOfNumberFormat(int nfc)
    {
        // An unlisted format still numbers its items, so it falls back to Decimal and the
        // paragraph stays in a list.
        switch (nfc) {
        case 23:
            return ListKind::Bullet;
        case 255:
            return ListKind::None;
        case 1:
            return ListKind::UpperRoman;
        case 2:
            return ListKind::LowerRoman;
        case 3:
            return ListKind::UpperAlpha;
        case 4:
            return ListKind::LowerAlpha;
        default:
            return ListKind::Decimal;
        }
    }

    // The UTF-16 unit of a \u parameter: RTF numbers are signed 16-bit.
    char16_t UnicodeUnit(int value)
    {
        if (value < 0)
            value += 0x10000;
        return value < 0 || value > 0xFFFF ? char16_t(0xFFFD) : static_cast<char16_t>(value);
    }

    bool IsHighSurrogate(int unit)
    {
        return unit >= 0xD800 && unit <= 0xDBFF;
    }
    bool IsLowSurrogate(int unit)
    {
        return unit >= 0xDC00 && unit <= 0xDFFF;
    }

    // Characters that must not reach a QTextDocument as text: controls other than tab (a line
    // feed would split the block), Qt's own block and frame separators and object replacement.
    // A lone surrogate becomes the replacement character.
    void Sanitize(QString& text, qsizetype from)
    {
        qsizetype out = from;
        for (qsizetype in = from; in < text.size(); ++in) {
            QChar c = text.at(in);
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != u'\t') || u == 0x2029 || u == 0xFFFC || u == 0xFDD0
                || u == 0xFDD1)
                continue;
            // Both halves of a pair must lie in the checked part. AddUnicode therefore joins a
            // pair before it adds it; halves added one at a time would each be replaced.
            if (c.isHighSurrogate() && in + 1 < text.size() && text.at(in + 1).isLowSurrogate()) {
                text[out++] = c;
                c = text.at(++in);
            } else if (c.isSurrogate()) {
                c = QChar::ReplacementCharacter;
            }
            text[out++] = c;
        }
        text.truncate(out);
    }

    // Names and addresses are one line of text: no tabs or line breaks either.
    QString OneLine(QString text)
    {
        Sanitize(text, 0);
        text.remove(QLatin1Char('\t'));
        // Sanitize lets the line separator through because \line puts it in body text, so it has
        // to be removed here.
        text.remove(QChar::LineSeparator);
        return text;
    }

    // Good for one document: Run moves the model out, and nothing resets the other members.
    class Parser {
    public:
        Parser(std::string_view input, std::stop_token stop)
            : lexer_(input)
            , stop_(std::move(stop))
        {
        }

        ParseResult Run();

    private:
        // Needs an open group. OnToken drops everything before the first brace, and the outermost
        // group is never popped, so the handlers can call this freely.
        GroupState& Top() { return stack_.back(); }
        void OnToken(const Token& token);
        bool SkipFallback(Token& token);
        void OpenGroup();
        void CloseGroup();
        void EndDestination(const GroupState& closed);
        void OnWord(const Token& token);
        bool EnterDestination(Word word);
        void OnTextWord(WordInfo info, const Token& token);
        bool OnParagraphWord(Word word, const Token& token);
        bool OnCharWord(Word word, const Token& token);
        bool OnAssociatedWord(Word word, const Token& token);
        void OnTableWord(Word word, const Token& token);
        void OnFontTableUnicode(int value);
        void FlushFontName();
        void OnSymbol(char symbol);
        void OnBytes(std::string_view bytes);
        void OnFontTableBytes(std::string_view bytes);
        void OnColorTableText(std::string_view text);
        void CommitFont();
        void CommitList();
        void CommitOverride();

        [[nodiscard]] int CodePageOfFont(int font) const;
        void AddBytes(std::string_view bytes);
        void FlushBytes();
        void AddText(const QString& text);
        void AddUnicode(int value);
        void FlushSurrogate();
        void EndParagraph();
        void EndDocument();
        [[nodiscard]] ListKind ResolveList(const ParagraphState& state) const;
        void Fail(const QString& message);

        Lexer lexer_;
        std::vector<GroupState> stack_;
        DocumentModel model_;
        // The paragraph being filled. Its runs are never left empty of text, so an empty runs list
        // means that nothing visible has been added since the last mark.
        Paragraph current_;
        QString error_;
        bool done_ = false;
        bool ignorableNext_ = false; // \* seen: an unknown destination that follows is skipped
        int fallbackLeft_ = 0; // fallback characters of the last \u still to skip
        int documentCodePage_ = DefaultCodePage;

        TextDecoder decoder_;
        // Bytes are collected across tokens because a double-byte character can arrive as two \'hh
        // tokens, and neither half could be decoded alone.
        std::string pendingBytes_; // 8-bit text not decoded yet, all in pendingCodePage_
        int pendingCodePage_ = DefaultCodePage;
        // Zero when none is waiting. Bytes and a surrogate are never pending together: AddBytes
        // flushes the surrogate, and callers of AddUnicode flush the bytes first. That keeps the
        // text in order.
        int pendingHighSurrogate_ = 0;

        int fontNumber_ = -1; // the font table entry being read
        int fontCharset_ = -1;
        std::string fontNameBytes_; // not decoded yet
        QString fontName_;
        QString fieldInstruction_; // the \fldinst being read
        int red_ = 0, green_ = 0, blue_ = 0;
        // Tells an entry without components, the automatic colour, from one that spells out black
        // as three zeros.
        bool colorGiven_ = false;

        std::map<int, std::vector<ListKind>> listLevels_; // \listtable, by \listid
        std::map<int, int> listOfOverride_; // \listoverridetable: \ls -> \listid
        // The kinds for the levels of the list being read, in the order the levels appear; the
        // position is the level number.
        std::vector<ListKind> pendingLevels_;
        int pendingListId_ = 0;
        int pendingOverrideList_ = 0;
        int pendingOverride_ = 0;
        // Groups opened past MaxGroupDepth and not closed yet: they belong to the deepest
        // group kept.
        std::size_t overflowGroups_ = 0;
        std::stop_token stop_;
    };

    ParseResult Parser::Run()
    {
        std::uint32_t tokens = 0;
        // The brace that closes the outermost group sets done_, so whatever follows the document
        // is ignored.
        for (Token token = lexer_.Next(); token.kind != TokenKind::End && !done_;
             token = lexer_.Next()) {
            OnToken(token);
            // Checked after every token, so reading stops at the first error.
            if (!error_.isEmpty())
                return { std::nullopt, error_ };
            // Looked at now and then: a stop costs a few microseconds at most.
            if (++tokens % StopCheckInterval == 0 && stop_.stop_requested())
                return { std::nullopt, QString(CancelledMessage), true };
        }
        // With no brace at all the stack is empty and the result is an empty model, not an error.
        // After a proper end CloseGroup has already done this work.
        if (!done_ && !stack_.empty())
            EndDocument(); // truncated: keep what was read
        // EndDocument can itself hit the paragraph limit, after the check in the loop.
        if (!error_.isEmpty())
            return { std::nullopt, error_ };
        return { std::move(model_), {} };
    }

    void Parser::OnToken(const Token& read)
    {
        // A copy, because SkipFallback may cut the front off its text.
        Token token = read;
        if (fallbackLeft_ > 0 && SkipFallback(token))
            return;
        // The mark holds for one token only: whatever comes after \* uses it up, even when it is
        // not a word.
        const bool ignorable = std::exchange(ignorableNext_, false);
        // Handled ahead of the empty-stack test, since it is the first opening brace that fills
        // the stack.
        if (token.kind == TokenKind::GroupOpen) {
            OpenGroup();
            return;
        }
        if (stack_.empty())
            return; // nothing counts before the document's first brace
        switch (token.kind) {
        case TokenKind::GroupClose:
            CloseGroup();
            break;
        case TokenKind::ControlWord: {
            // An unknown destination after \* is skipped. A field's result is read whether or
            // not its writer marked it so: it is the text the field shows.
            const Word word = LookUpWord(token.word).word;
            // A known destination is entered in this condition and OnWord then tries to enter it
            // again. The repeat has to stay harmless: resets may run twice, and \listlevel adds no
            // second level because its group is no longer in the List destination.
            if (ignorable && word != Word::FieldResult && !EnterDestination(word))
                Top().destination = Destination::Skip;
            else
                OnWord(token);
            break;
        }
        case TokenKind::ControlSymbol:
            OnSymbol(token.symbol);
            break;
        case TokenKind::HexByte:
            // The view points at the local token, so it is valid only during this call.
            // pendingBytes_ takes a copy.
            OnBytes(std::string_view(reinterpret_cast<const char*>(&token.byte), 1));
            break;
        case TokenKind::Text:
            OnBytes(token.text);
            break;
        default:
            break;
        }
    }

    // Drops the fallback text of a \u: the next \uc tokens, one byte of text each, ended by a
    // brace. Returns true when nothing of the token is left.
    bool Parser::SkipFallback(Token& token)
    {
        // A brace cancels what is left to skip but is not itself swallowed; losing it would
        // unbalance the group stack.
        if (token.kind == TokenKind::GroupOpen || token.kind == TokenKind::GroupClose) {
            fallbackLeft_ = 0;
            return false;
        }
        if (token.kind != TokenKind::Text) {
            // A \'hh byte, a control word, a symbol or a whole \bin block counts as one.
            --fallbackLeft_;
            return true;
        }
        const auto skipped = std::min(token.text.size(), static_cast<std::size_t>(fallbackLeft_));
        fallbackLeft_ -= static_cast<int>(skipped);
        token.text.remove_prefix(skipped);
        return token.text.empty();
    }

    void Parser::OpenGroup()
    {
        FlushBytes();
        // Past the limit groups are only counted, so that their closing braces can be matched.
        // They have no state of their own: formatting set in them stays in force after they close.
        if (stack_.size() >= static_cast<std::size_t>(MaxGroupDepth)) {
            ++overflowGroups_;
            return;
        }
        // The conditional yields a temporary copy, so push_back cannot be left reading an element
        // that its own reallocation has moved.
        stack_.push_back(stack_.empty() ? GroupState {} : Top());
    }

    void Parser::CloseGroup()
    {
        // The waiting bytes belong to the closing group's format, so they must become a run before
        // its state is popped.
        FlushBytes();
        if (overflowGroups_ > 0) {
            --overflowGroups_;
            return;
        }
        // The outermost state stays on the stack, because EndDocument still reads the format and
        // paragraph settings from it.
        if (stack_.size() == 1) {
            EndDocument();
            done_ = true;
            return;
        }
        const GroupState closed = Top();
        stack_.pop_back();
        EndDestination(closed);
    }

    // Work at the end of a group that was a destination of its own.
    void Parser::EndDestination(const GroupState& closed)
    {
        // A nested brace inherits its destination, so its end would look like the end of the
        // whole. Comparing with the parent makes the commit happen only at the outer brace.
        const Destination parent = Top().destination;
        switch (closed.destination) {
        // No parent test here: fonts often sit in groups of their own inside the table, and the
        // end of such a group completes the entry even without a semicolon. Committing again at
        // the end of the table does nothing, as no font number is set by then.
        case Destination::FontTable:
            CommitFont();
            break;
        case Destination::FieldInstruction:
            if (parent != Destination::FieldInstruction) {
                // A quote cannot stand in an address that a field instruction quotes.
                const QString link
                    = OneLine(LinkOfInstruction(std::exchange(fieldInstruction_, {})))
                          .replace(QLatin1Char('"'), QLatin1String("%22"));
                if (!link.isEmpty()) {
                    // The index is taken before the push, so it is that of the new link. It goes
                    // to the enclosing group, normally the \field group, from which the result
                    // group inherits it. The instruction must therefore come before the result.
                    Top().fieldLink = static_cast<int>(model_.links.size());
                    model_.links.push_back(link);
                }
            }
            break;
        case Destination::Pn:
            // The outcome belongs to the paragraph outside the braces, while the rest of the
            // closed state is lost. With \pnlvlbody and \pnlcrm, pn is Decimal and pnStyle
            // LowerRoman, so the paragraph gets LowerRoman.
            if (parent != Destination::Pn)
                Top().paragraph.pn = closed.paragraph.pn == ListKind::Decimal
                    ? closed.paragraph.pnStyle
                    : closed.paragraph.pn;
            break;
        case Destination::List:
            if (parent != Destination::List)
                CommitList();
            break;
        case Destination::ListOverride:
            if (parent != Destination::ListOverride)
                CommitOverride();
            break;
        default:
            break;
        }
    }

    void Parser::OnWord(const Token& token)
    {
        const WordInfo info = LookUpWord(token.word);
        // Destinations come first, because they can start inside any other destination and not
        // just in body text.
        if (EnterDestination(info.word))
            return;
        if (info.word == Word::UnicodeSkip) { // in any destination: font names have \u too
            // A missing number counts as 0, so no fallback is skipped. The value belongs to the
            // group and returns to the outer one at the closing brace.
            Top().unicodeSkip = Clamp(token.parameter, 0, MaxUnicodeSkip);
            return;
        }
        switch (Top().destination) {
        case Destination::Text:
            OnTextWord(info, token);
            break;
        case Destination::Skip:
            break;
        default:
            OnTableWord(info.word, token);
            break;
        }
    }

    // Handles a word that starts a destination; false for every other word.
    bool Parser::EnterDestination(Word word)
    {
        GroupState& top = Top();
        const Destination current = top.destination;
        Destination next;
        if (word == Word::FontTable)
            next = Destination::FontTable;
        else if (word == Word::ColorTable)
            next = Destination::ColorTable;
        else if (word == Word::Pn)
            next = Destination::Pn;
        else if (word == Word::FieldInstruction)
            next = Destination::FieldInstruction;
        else if (word == Word::ListTable)
            next = Destination::ListTable;
        else if (word == Word::ListOverrideTable)
            next = Destination::ListOverrideTable;
        else if (word == Word::SkippedDestination)
            next = Destination::Skip;
        else if (word == Word::List && current == Destination::ListTable)
            next = Destination::List;
        else if (word == Word::ListLevel && current == Destination::List)
            next = Destination::ListLevel;
        else if (word == Word::ListOverride && current == Destination::ListOverrideTable)
            next = Destination::ListOverride;
        else
            return false;
        // Reporting the word as handled leaves the group in Skip. Without this a font table inside
        // a skipped group would be read after all.
        if (current == Destination::Skip)
            return true; // nothing inside a skipped group comes back
        FlushBytes();
        top.destination = next;
        if (next == Destination::Pn) {
            // The group was copied from its parent and may carry an earlier paragraph's numbering,
            // which must not count as this one's.
            top.paragraph.pn = ListKind::None;
            top.paragraph.pnStyle = ListKind::Decimal;
        } else if (next == Destination::List) {
            pendingLevels_.clear();
            pendingListId_ = 0;
        } else if (next == Destination::ListLevel) {
            // The level exists from here on, so one without a number format keeps its place as
            // Decimal and later levels do not shift.
            pendingLevels_.push_back(ListKind::Decimal);
        } else if (next == Destination::ListOverride) {
            pendingOverrideList_ = 0;
            pendingOverride_ = 0;
        } else if (next == Destination::FieldInstruction && current != next) {
            fieldInstruction_.clear();
        }
        return true;
    }

    void Parser::OnTextWord(WordInfo info, const Token& token)
    {
        // Flushed before the word takes effect: in "a\b b" the a would otherwise turn bold, and
        // before \par it would fall into the next paragraph.
        FlushBytes();
        // Each handler returns true for the words it owns, so the first match ends the search.
        if (OnParagraphWord(info.word, token) || OnCharWord(info.word, token)
            || OnAssociatedWord(info.word, token))
            return;
        const int value = token.parameter;
        switch (info.word) {
        case Word::Ansi:
            documentCodePage_ = 1252;
            break;
        case Word::Mac:
            documentCodePage_ = 10000;
            break;
        case Word::Pc:
            documentCodePage_ = 437;
            break;
        case Word::Pca:
            documentCodePage_ = 850;
            break;
        case Word::AnsiCodePage:
            // The last code page word wins: \ansi\ansicpg1250 sets 1252 and then 1250. Bytes
            // already read keep the code page they came with.
            documentCodePage_ = value;
            break;
        case Word::DefaultFont:
            model_.defaultFont = value;
            break;
        case Word::Unicode:
            // Values still negative after the shift, such as -70000 + 65536 = -4464, are replaced
            // in AddUnicode.
            AddUnicode(value < 0 ? value + 0x10000 : value);
            // Set after the character is added; OnToken counts it down from the next token on.
            fallbackLeft_ = Top().unicodeSkip;
            break;
        case Word::Field:
            // A field within a field's result inherits the outer link index. Clearing it keeps an
            // inner field without an address from taking over that link.
            Top().fieldLink = -1;
            break;
        case Word::FieldResult:
            // Set in the result's own group, so the link ends with its closing brace. Without an
            // address this is -1, which marks ordinary text.
            Top().chars.link = Top().fieldLink;
            break;
        case Word::Special:
            AddUnicode(info.character);
            break;
        default:
            break;
        }
    }

    bool Parser::OnParagraphWord(Word word, const Token& token)
    {
        ParagraphState& paragraph = Top().paragraph;
        switch (word) {
        case Word::Par:
        case Word::Cell:
            EndParagraph();
            return true;
        case Word::Row: // the last \cell of the row has already ended its paragraph
        case Word::Break: // a page or section break after a paragraph mark adds no paragraph
            // With runs still waiting the mark was left out, so the paragraph is ended here and
            // its text does not run into what follows.
            if (!current_.runs.empty())
                EndParagraph();
            return true;
        case Word::Line:
            AddUnicode(0x2028);
            return true;
        case Word::Tab:
            AddUnicode('\t');
            return true;
        case Word::Pard:
            // Resets alignment, \pn list, \ls and level together. Character formatting is
            // untouched; \plain does that.
            paragraph = {};
            return true;
        case Word::AlignLeft:
            paragraph.alignment = Alignment::Left;
            return true;
        case Word::AlignRight:
            paragraph.alignment = Alignment::Right;
            return true;
        case Word::AlignCenter:
            paragraph.alignment = Alignment::Center;
            return true;
        case Word::AlignJustify:
            paragraph.alignment = Alignment::Justify;
            return true;
        case Word::ListOverrideIndex:
            // Zero means no list override, so a negative or missing number takes the paragraph out
            // of one.
            paragraph.listOverride = std::max(0, token.parameter);
            return true;
        case Word::ListLevelIndex:
            paragraph.level = Clamp(token.parameter, 0, MaxListLevel);
            return true;
        default:
            return false;
        }
    }

    // The regular formatting; given after \dbch, \hich or \rtlch it is also that kind's own.
    bool Parser::OnCharWord(Word word, const Token& token)
    {
        GroupState& top = Top();
        CharFormat& chars = top.chars;
        // After \dbch\f3 both the regular font and the double-byte one are 3. A later \loch\f1
        // changes only the regular one, and the next \dbch brings back 3. The slot for low-ANSI
        // text is written too, but Effective never reads it.
        Associated& own = top.associated[top.Kind()];
        // A bare \b and \b1 switch on, \b0 switches off.
        const bool on = !token.hasParameter || token.parameter != 0;
        switch (word) {
        case Word::Plain: {
            const int link = chars.link; // a link's text may reset its look, not its address
            chars = {};
            chars.link = link;
            // The own formatting of the other kinds goes as well; otherwise old \af or \ab values
            // would reappear at the next \rtlch or \dbch.
            top.associated = {};
            top.charKind = LowAnsiText;
            top.rightToLeft = false;
            return true;
        }
        case Word::Font:
            chars.font = token.parameter;
            own.font = chars.font;
            return true;
        case Word::FontSize:
            chars.halfPoints = HalfPoints(token.parameter);
            own.halfPoints = chars.halfPoints;
            return true;
        case Word::Bold:
            chars.bold = on;
            own.bold = on;
            return true;
        case Word::Italic:
            chars.italic = on;
            own.italic = on;
            return true;
        case Word::Underline:
            chars.underline = on;
            return true;
        case Word::UnderlineNone:
            chars.underline = false;
            return true;
        case Word::Strike:
            chars.strike = on;
            return true;
        case Word::ColorIndex:
            chars.color = std::max(0, token.parameter);
            return true;
        case Word::Background:
            chars.background = std::max(0, token.parameter);
            return true;
        case Word::Super:
            chars.position = VerticalPosition::Super;
            return true;
        case Word::Sub:
            chars.position = VerticalPosition::Sub;
            return true;
        case Word::NoSuperSub:
            chars.position = VerticalPosition::Normal;
            return true;
        case Word::Up:
        case Word::Down:
            chars.position = token.hasParameter && token.parameter <= 0 ? VerticalPosition::Normal
                : word == Word::Up                                      ? VerticalPosition::Super
                                                                        : VerticalPosition::Sub;
            return true;
        case Word::Hidden:
            chars.hidden = on;
            return true;
        default:
            return false;
        }
    }

    bool Parser::OnAssociatedWord(Word word, const Token& token)
    {
        GroupState& top = Top();
        // The slot is chosen by what was named before this word. With nothing named, \af goes to
        // right-to-left text, so it does not disturb the regular font.
        Associated& associated = top.associated[top.AssociatedKind()];
        const bool on = !token.hasParameter || token.parameter != 0;
        switch (word) {
        case Word::AssocFont:
            associated.font = token.parameter;
            return true;
        case Word::AssocFontSize:
            associated.halfPoints = HalfPoints(token.parameter);
            return true;
        case Word::AssocBold:
            associated.bold = on;
            return true;
        case Word::AssocItalic:
            associated.italic = on;
            return true;
        case Word::LowAnsi:
            // Leaves rightToLeft alone: after \rtlch\loch the text still counts as complex until
            // \ltrch or \plain.
            top.charKind = LowAnsiText;
            return true;
        case Word::HighAnsi:
            top.charKind = HighAnsiText;
            return true;
        case Word::DoubleByte:
            top.charKind = DoubleByteText;
            return true;
        case Word::RightToLeft:
            top.rightToLeft = true;
            return true;
        case Word::LeftToRight:
            top.rightToLeft = false;
            return true;
        default:
            return false;
        }
    }

    // Words inside the font, colour and list tables and the \pn destination.
    void Parser::OnTableWord(Word word, const Token& token)
    {
        GroupState& top = Top();
        const int value = token.parameter;
        switch (top.destination) {
        case Destination::FontTable:
            if (word == Word::Font) {
                // A new number also closes an entry that lacked its semicolon; otherwise its name
                // would run into the next font's.
                CommitFont();
                fontNumber_ = value;
            } else if (word == Word::FontCharset) {
                // Name bytes read so far are decoded with the charset known until now, before the
                // new one replaces it.
                FlushFontName();
                fontCharset_ = value;
            } else if (word == Word::Unicode && fontNumber_ >= 0) {
                OnFontTableUnicode(value);
            }
            break;
        case Destination::FieldInstruction:
            if (word == Word::Unicode) {
                // The two halves of a surrogate pair simply end up side by side here. A lone half
                // is replaced later, when OneLine cleans the address.
                fieldInstruction_.append(QChar(UnicodeUnit(value)));
                fallbackLeft_ = top.unicodeSkip;
            }
            break;
        case Destination::ColorTable:
            if (word == Word::Red || word == Word::Green || word == Word::Blue) {
                int& component = word == Word::Red ? red_ : word == Word::Green ? green_ : blue_;
                // Values outside a byte are limited, not wrapped: \red300 gives 255.
                component = Clamp(value, 0, 255);
                colorGiven_ = true;
            }
            break;
        case Destination::Pn:
            // Whether there is a list and how it counts are kept apart, so \pnlcrm works before
            // \pnlvlbody as well as after it. EndDestination combines the two.
            if (word == Word::PnBullet)
                top.paragraph.pn = ListKind::Bullet;
            else if (word == Word::PnBody || word == Word::PnLevel)
                top.paragraph.pn = ListKind::Decimal;
            else if (word == Word::PnContinue)
                top.paragraph.pn = ListKind::None;
            else if (word == Word::PnDecimal)
                top.paragraph.pnStyle = ListKind::Decimal;
            else if (word == Word::PnUpperLetter)
                top.paragraph.pnStyle = ListKind::UpperAlpha;
            else if (word == Word::PnLowerLetter)
                top.paragraph.pnStyle = ListKind::LowerAlpha;
            else if (word == Word::PnUpperRoman)
                top.paragraph.pnStyle = ListKind::UpperRoman;
            else if (word == Word::PnLowerRoman)
                top.paragraph.pnStyle = ListKind::LowerRoman;
            break;
        case Destination::List:
            if (word == Word::ListId)
                pendingListId_ = value;
            break;
        case Destination::ListLevel:
            // Applies to the level most recently opened, the last element.
            if (word == Word::LevelNumberFormat && !pendingLevels_.empty())
                pendingLevels_.back() = ListKindOfNumberFormat(value);
            break;
        case Destination::ListOverride:
            if (word == Word::ListId)
                pendingOverrideList_ = value;
            else if (word == Word::ListOverrideIndex)
                pendingOverride_ = value;
            break;
        default:
            break;
        }
    }

    void Parser::OnSymbol(char symbol)
    {
        switch (symbol) {
        case '*':
            ignorableNext_ = true;
            break;
        case '\\':
        case '{':
        case '}':
            // Escaped characters are content and take the same path as other bytes, so they also
            // work in font names and field instructions.
            OnBytes(std::string_view(&symbol, 1));
            break;
        case '~':
        case '_':
        case '-':
            if (Top().destination == Destination::Text) {
                // AddUnicode writes straight to the runs, so text still waiting as bytes must go
                // first or it would end up after this character.
                FlushBytes();
                AddUnicode(symbol == '~' ? 0x00A0 : symbol == '_' ? 0x2011 : 0x00AD);
            }
            break;
        default:
            break;
        }
    }

    void Parser::OnBytes(std::string_view bytes)
    {
        switch (Top().destination) {
        case Destination::Text:
            AddBytes(bytes);
            break;
        case Destination::FontTable:
            OnFontTableBytes(bytes);
            break;
        case Destination::ColorTable:
            OnColorTableText(bytes);
            break;
        case Destination::FieldInstruction:
            decoder_.Append(documentCodePage_, bytes, fieldInstruction_);
            break;
        // Text in skipped groups, in the list tables and in \pn is dropped.
        default:
            break;
        }
    }

    void Parser::OnFontTableBytes(std::string_view bytes)
    {
        for (const char c : bytes) {
            // The semicolon ends an entry. Bytes outside an entry, such as blanks between fonts,
            // belong to no name and are ignored.
            if (c == ';')
                CommitFont();
            else if (fontNumber_ >= 0)
                fontNameBytes_.push_back(c);
        }
    }

    // A font name outside the font's code page comes as \u characters, as we write it.
    void Parser::OnFontTableUnicode(int value)
    {
        FlushFontName();
        fontName_.append(QChar(UnicodeUnit(value)));
        fallbackLeft_ = Top().unicodeSkip;
    }

    void Parser::FlushFontName()
    {
        if (fontNameBytes_.empty())
            return;
        // Without a charset, or with one that maps to no code page, the document's code page is
        // used.
        const int codePage = fontCharset_ < 0 ? 0 : CodePageOfCharset(fontCharset_, 0);
        decoder_.Append(codePage == 0 ? documentCodePage_ : codePage, fontNameBytes_, fontName_);
        fontNameBytes_.clear();
    }

    void Parser::OnColorTableText(std::string_view text)
    {
        for (const char c : text) {
            // The components arrive as control words; of the text only the semicolons matter. In
            // "{\colortbl;\red255;}" the first one stores the automatic colour at index 0 and the
            // second stores 0xFFFF0000 at index 1.
            if (c != ';')
                continue;
            model_.colors.push_back(
                colorGiven_ ? std::optional(MakeRgb(red_, green_, blue_)) : std::nullopt);
            // Components an entry leaves out count as 0 and must not carry over from the previous
            // entry.
            red_ = green_ = blue_ = 0;
            colorGiven_ = false;
        }
    }

    // Reached from a semicolon, from the next \f and from the end of a group, often more than once
    // for the same font. The number is set to -1 at the end, so a repeated call stores nothing.
    void Parser::CommitFont()
    {
        FlushFontName();
        if (fontNumber_ >= 0) {
            Font font;
            font.codePage = fontCharset_ < 0 ? 0 : CodePageOfCharset(fontCharset_, 0);
            font.name = std::exchange(fontName_, {});
            font.name = OneLine(std::move(font.name)).trimmed();
            // If a number is defined twice, the later entry replaces the earlier one.
            model_.fonts[fontNumber_] = std::move(font);
        }
        fontNumber_ = -1;
        fontCharset_ = -1;
        fontName_.clear();
    }

    void Parser::CommitList()
    {
        // A list without an id cannot be referred to, so its levels are dropped.
        if (pendingListId_ != 0)
            listLevels_[pendingListId_] = std::move(pendingLevels_);
        // A moved-from vector has no certain content; clearing makes it empty on both paths.
        pendingLevels_.clear();
    }

    void Parser::CommitOverride()
    {
        // Zero stands for no list in ParagraphState, so only positive numbers are stored. The list
        // itself is looked up later, when a paragraph ends.
        if (pendingOverride_ > 0)
            listOfOverride_[pendingOverride_] = pendingOverrideList_;
    }

    int Parser::CodePageOfFont(int font) const
    {
        // A font missing from the table, or one without a code page of its own, falls back to the
        // document's code page.
        const auto found = model_.fonts.find(font < 0 ? model_.defaultFont : font);
        if (found == model_.fonts.end() || found->second.codePage == 0)
            return documentCodePage_;
        return found->second.codePage;
    }

    void Parser::AddBytes(std::string_view bytes)
    {
        // The font in effect for the current kind of text decides, so bytes after \dbch may need
        // another code page than the regular font's.
        const int codePage = CodePageOfFont(Top().Effective().font);
        // One buffer holds one code page, so a change decodes the old bytes first.
        if (codePage != pendingCodePage_)
            FlushBytes();
        // Bytes cannot complete a surrogate pair, so a waiting half becomes a replacement
        // character ahead of them.
        FlushSurrogate();
        pendingCodePage_ = codePage;
        pendingBytes_.append(bytes);
    }

    void Parser::FlushBytes()
    {
        if (pendingBytes_.empty())
            return;
        QString text;
        decoder_.Append(pendingCodePage_, pendingBytes_, text);
        pendingBytes_.clear();
        AddText(text);
    }

    void Parser::AddText(const QString& text)
    {
        const CharFormat format = Top().Effective();
        // Text in an unchanged format extends the last run, so groups and words that alter nothing
        // do not split it.
        if (current_.runs.empty() || !(current_.runs.back().format == format))
            current_.runs.push_back({ format, {} });
        QString& runText = current_.runs.back().text;
        const qsizetype from = runText.size();
        runText.append(text);
        Sanitize(runText, from);
        // When Sanitize drops everything a new run held, the run goes too. \row and EndDocument
        // rely on this: for them an existing run means there is text.
        if (runText.isEmpty())
            current_.runs.pop_back();
    }

    // One UTF-16 code unit from \u or a word; a surrogate pair arrives as two \u.
    void Parser::AddUnicode(int value)
    {
        if (value < 0 || value > 0xFFFF)
            value = QChar::ReplacementCharacter;
        if (pendingHighSurrogate_ != 0 && IsLowSurrogate(value)) {
            const QChar pair[2] = { QChar(pendingHighSurrogate_), QChar(value) };
            pendingHighSurrogate_ = 0;
            AddText(QString(pair, 2));
            return;
        }
        // The waiting half has no partner now. A low surrogate without a high one goes on to
        // AddText, where Sanitize replaces it.
        FlushSurrogate();
        if (IsHighSurrogate(value))
            pendingHighSurrogate_ = value;
        else
            AddText(QString(QChar(value)));
    }

    void Parser::FlushSurrogate()
    {
        if (pendingHighSurrogate_ == 0)
            return;
        pendingHighSurrogate_ = 0;
        AddText(QString(QChar::ReplacementCharacter));
    }

    void Parser::EndParagraph()
    {
        FlushSurrogate();
        // Exactly MaxParagraphs are allowed; the next one fails the whole parse. Run notices once
        // the current token is done.
        if (static_cast<int>(model_.paragraphs.size()) >= MaxParagraphs) {
            Fail(QStringLiteral("the rich text has more than %1 paragraphs").arg(MaxParagraphs));
            return;
        }
        const GroupState& top = Top();
        current_.alignment = top.paragraph.alignment;
        current_.list = ResolveList(top.paragraph);
        // A level means something only within a list, so \ilvl without one is dropped.
        current_.level = current_.list == ListKind::None ? 0 : top.paragraph.level;
        current_.markFormat = top.Effective();
        model_.paragraphs.push_back(std::move(current_));
        // Gives the moved-from paragraph a known empty state for the next text.
        current_ = {};
    }

    // The document's last paragraph mark is implied, as in the rich-edit control: text after
    // the last \par is a paragraph of its own, an empty remainder is none.
    void Parser::EndDocument()
    {
        // Both steps can still add a run, so they must come before the test for remaining text.
        // They also need the outermost group on the stack.
        FlushBytes();
        FlushSurrogate();
        if (!current_.runs.empty())
            EndParagraph();
    }

    ListKind Parser::ResolveList(const ParagraphState& state) const
    {
        // \ls takes precedence; the older \pn counts only without it.
        if (state.listOverride == 0)
            return state.pn;
        const auto override = listOfOverride_.find(state.listOverride);
        // An \ls that leads to no known list still asked for one, so the paragraph gets a bullet
        // and not plain text.
        if (override == listOfOverride_.end())
            return ListKind::Bullet;
        const auto levels = listLevels_.find(override->second);
        if (levels == listLevels_.end() || levels->second.empty())
            return ListKind::Bullet;
        const auto& kinds = levels->second;
        // A level deeper than the list defines uses its last one: level 5 in a list with one level
        // takes index min(5, 0) = 0.
        return kinds[std::min(static_cast<std::size_t>(state.level), kinds.size() - 1)];
    }

    void Parser::Fail(const QString& message)
    {
        // The first message is kept. Failing does not stop the current handler; Run ends the parse
        // after it returns.
        if (error_.isEmpty())
            error_ = message;
    }
} // namespace

ParseResult ParseRtf(std::string_view input, std::stop_token stop)
{
    // A fresh parser for every call, so calls share no parser state. The model holds its own
    // strings, so the input need only live until this returns.
    return Parser(input, std::move(stop)).Run();
}

} // namespace tallowin::rtf
