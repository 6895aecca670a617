#include "platform/rtf/RtfParser.h"

#include "platform/rtf/RtfCodePages.h"
#include "platform/rtf/RtfLexer.h"
#include "platform/rtf/RtfWords.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tallowin::rtf {

namespace {
    enum class Destination {
        Text,
        Skip,
        FontTable,
        ColorTable,
        Pn,
        ListTable,
        List,
        ListLevel,
        ListOverrideTable,
        ListOverride,
    };

    struct ParagraphState {
        Alignment alignment = Alignment::Left;
        ListKind pn = ListKind::None; // from {\*\pn ...}: None, Bullet or Decimal (numbered)
        ListKind pnStyle = ListKind::Decimal; // how a numbered \pn counts
        int listOverride = 0; // \ls: 0 for none
        int level = 0; // \ilvl
    };

    struct GroupState {
        CharFormat chars;
        ParagraphState paragraph;
        Destination destination = Destination::Text;
        int unicodeSkip = 1; // \uc: fallback characters after each \u
    };

    // \fs is kept between 1 and 1638 points, the rich-edit control's own range.
    constexpr int MaxHalfPoints = 3276;
    constexpr int MaxUnicodeSkip = 255;
    constexpr int MaxListLevel = 8;

    int Clamp(int value, int low, int high)
    {
        return std::clamp(value, low, high);
    }

    ListKind ListKindOfNumberFormat(int nfc)
    {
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

    class Parser {
    public:
        explicit Parser(std::string_view input)
            : lexer_(input)
        {
        }

        ParseResult Run();

    private:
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
        void OnTableWord(Word word, const Token& token);
        void OnSymbol(char symbol);
        void OnBytes(std::string_view bytes);
        void OnFontTableBytes(std::string_view bytes);
        void OnColorTableText(std::string_view text);
        void CommitFont();
        void CommitList();
        void CommitOverride();

        int CodePageOfFont(int font) const;
        void AddBytes(std::string_view bytes);
        void FlushBytes();
        void AddText(const QString& text);
        void AddUnicode(int value);
        void FlushSurrogate();
        void EndParagraph();
        void EndDocument();
        ListKind ResolveList(const ParagraphState& state) const;
        void Fail(const QString& message);

        Lexer lexer_;
        std::vector<GroupState> stack_;
        DocumentModel model_;
        Paragraph current_;
        QString error_;
        bool done_ = false;
        bool ignorableNext_ = false; // \* seen: an unknown destination that follows is skipped
        int fallbackLeft_ = 0; // fallback characters of the last \u still to skip
        int documentCodePage_ = DefaultCodePage;

        TextDecoder decoder_;
        std::string pendingBytes_; // 8-bit text not decoded yet, all in pendingCodePage_
        int pendingCodePage_ = DefaultCodePage;
        int pendingHighSurrogate_ = 0;

        int fontNumber_ = -1; // the font table entry being read
        int fontCharset_ = -1;
        std::string fontName_;
        int red_ = 0, green_ = 0, blue_ = 0;
        bool colorGiven_ = false;

        std::map<int, std::vector<ListKind>> listLevels_; // \listtable, by \listid
        std::map<int, int> listOfOverride_; // \listoverridetable: \ls -> \listid
        std::vector<ListKind> pendingLevels_;
        int pendingListId_ = 0;
        int pendingOverrideList_ = 0;
        int pendingOverride_ = 0;
    };

    ParseResult Parser::Run()
    {
        for (Token token = lexer_.Next(); token.kind != TokenKind::End && !done_;
             token = lexer_.Next()) {
            OnToken(token);
            if (!error_.isEmpty())
                return { std::nullopt, error_ };
        }
        if (!done_ && !stack_.empty())
            EndDocument(); // truncated: keep what was read
        if (!error_.isEmpty())
            return { std::nullopt, error_ };
        return { std::move(model_), {} };
    }

    void Parser::OnToken(const Token& read)
    {
        Token token = read;
        if (fallbackLeft_ > 0 && SkipFallback(token))
            return;
        const bool ignorable = std::exchange(ignorableNext_, false);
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
        case TokenKind::ControlWord:
            if (ignorable && !EnterDestination(LookUpWord(token.word).word))
                Top().destination = Destination::Skip;
            else
                OnWord(token);
            break;
        case TokenKind::ControlSymbol:
            OnSymbol(token.symbol);
            break;
        case TokenKind::HexByte:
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
        if (token.kind == TokenKind::GroupOpen || token.kind == TokenKind::GroupClose) {
            fallbackLeft_ = 0;
            return false;
        }
        if (token.kind != TokenKind::Text) {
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
        if (stack_.size() >= static_cast<std::size_t>(MaxGroupDepth)) {
            Fail(QStringLiteral("the rich text is nested more than %1 groups deep")
                     .arg(MaxGroupDepth));
            return;
        }
        stack_.push_back(stack_.empty() ? GroupState {} : Top());
    }

    void Parser::CloseGroup()
    {
        FlushBytes();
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
        const Destination parent = Top().destination;
        switch (closed.destination) {
        case Destination::FontTable:
            CommitFont();
            break;
        case Destination::Pn:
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
        if (EnterDestination(info.word))
            return;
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
        Destination next = current;
        if (word == Word::FontTable)
            next = Destination::FontTable;
        else if (word == Word::ColorTable)
            next = Destination::ColorTable;
        else if (word == Word::Pn)
            next = Destination::Pn;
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
        if (current == Destination::Skip)
            return true; // nothing inside a skipped group comes back
        FlushBytes();
        top.destination = next;
        if (next == Destination::Pn) {
            top.paragraph.pn = ListKind::None;
            top.paragraph.pnStyle = ListKind::Decimal;
        } else if (next == Destination::List) {
            pendingLevels_.clear();
            pendingListId_ = 0;
        } else if (next == Destination::ListLevel) {
            pendingLevels_.push_back(ListKind::Decimal);
        } else if (next == Destination::ListOverride) {
            pendingOverrideList_ = 0;
            pendingOverride_ = 0;
        }
        return true;
    }

    void Parser::OnTextWord(WordInfo info, const Token& token)
    {
        FlushBytes();
        if (OnParagraphWord(info.word, token) || OnCharWord(info.word, token))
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
            documentCodePage_ = value;
            break;
        case Word::DefaultFont:
            model_.defaultFont = value;
            break;
        case Word::Unicode:
            AddUnicode(value < 0 ? value + 0x10000 : value);
            fallbackLeft_ = Top().unicodeSkip;
            break;
        case Word::UnicodeSkip:
            Top().unicodeSkip = Clamp(value, 0, MaxUnicodeSkip);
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
            paragraph.listOverride = std::max(0, token.parameter);
            return true;
        case Word::ListLevelIndex:
            paragraph.level = Clamp(token.parameter, 0, MaxListLevel);
            return true;
        default:
            return false;
        }
    }

    bool Parser::OnCharWord(Word word, const Token& token)
    {
        CharFormat& chars = Top().chars;
        const bool on = !token.hasParameter || token.parameter != 0;
        switch (word) {
        case Word::Plain:
            chars = {};
            return true;
        case Word::Font:
            chars.font = token.parameter;
            return true;
        case Word::FontSize:
            chars.halfPoints = token.parameter <= 0 ? CharFormat {}.halfPoints
                                                    : std::min(token.parameter, MaxHalfPoints);
            return true;
        case Word::Bold:
            chars.bold = on;
            return true;
        case Word::Italic:
            chars.italic = on;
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
                CommitFont();
                fontNumber_ = value;
            } else if (word == Word::FontCharset) {
                fontCharset_ = value;
            }
            break;
        case Destination::ColorTable:
            if (word == Word::Red || word == Word::Green || word == Word::Blue) {
                int& component = word == Word::Red ? red_ : word == Word::Green ? green_ : blue_;
                component = Clamp(value, 0, 255);
                colorGiven_ = true;
            }
            break;
        case Destination::Pn:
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
            OnBytes(std::string_view(&symbol, 1));
            break;
        case '~':
        case '_':
        case '-':
            if (Top().destination == Destination::Text) {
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
        default:
            break;
        }
    }

    void Parser::OnFontTableBytes(std::string_view bytes)
    {
        for (const char c : bytes) {
            if (c == ';')
                CommitFont();
            else if (fontNumber_ >= 0)
                fontName_.push_back(c);
        }
    }

    void Parser::OnColorTableText(std::string_view text)
    {
        for (const char c : text) {
            if (c != ';')
                continue;
            model_.colors.push_back(
                colorGiven_ ? std::optional(qRgb(red_, green_, blue_)) : std::nullopt);
            red_ = green_ = blue_ = 0;
            colorGiven_ = false;
        }
    }

    void Parser::CommitFont()
    {
        if (fontNumber_ >= 0) {
            Font font;
            font.codePage = fontCharset_ < 0 ? 0 : CodePageOfCharset(fontCharset_, 0);
            decoder_.Append(
                font.codePage == 0 ? documentCodePage_ : font.codePage, fontName_, font.name);
            Sanitize(font.name, 0);
            font.name = font.name.trimmed();
            model_.fonts[fontNumber_] = std::move(font);
        }
        fontNumber_ = -1;
        fontCharset_ = -1;
        fontName_.clear();
    }

    void Parser::CommitList()
    {
        if (pendingListId_ != 0)
            listLevels_[pendingListId_] = std::move(pendingLevels_);
        pendingLevels_.clear();
    }

    void Parser::CommitOverride()
    {
        if (pendingOverride_ > 0)
            listOfOverride_[pendingOverride_] = pendingOverrideList_;
    }

    int Parser::CodePageOfFont(int font) const
    {
        const auto found = model_.fonts.find(font < 0 ? model_.defaultFont : font);
        if (found == model_.fonts.end() || found->second.codePage == 0)
            return documentCodePage_;
        return found->second.codePage;
    }

    void Parser::AddBytes(std::string_view bytes)
    {
        const int codePage = CodePageOfFont(Top().chars.font);
        if (codePage != pendingCodePage_)
            FlushBytes();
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
        const CharFormat& format = Top().chars;
        if (current_.runs.empty() || !(current_.runs.back().format == format))
            current_.runs.push_back({ format, {} });
        QString& runText = current_.runs.back().text;
        const qsizetype from = runText.size();
        runText.append(text);
        Sanitize(runText, from);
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
        if (static_cast<int>(model_.paragraphs.size()) >= MaxParagraphs) {
            Fail(QStringLiteral("the rich text has more than %1 paragraphs").arg(MaxParagraphs));
            return;
        }
        const GroupState& top = Top();
        current_.alignment = top.paragraph.alignment;
        current_.list = ResolveList(top.paragraph);
        current_.level = current_.list == ListKind::None ? 0 : top.paragraph.level;
        current_.markFormat = top.chars;
        model_.paragraphs.push_back(std::move(current_));
        current_ = {};
    }

    // The document's last paragraph mark is implied, as in the rich-edit control: text after
    // the last \par is a paragraph of its own, an empty remainder is none.
    void Parser::EndDocument()
    {
        FlushBytes();
        FlushSurrogate();
        if (!current_.runs.empty())
            EndParagraph();
    }

    ListKind Parser::ResolveList(const ParagraphState& state) const
    {
        if (state.listOverride == 0)
            return state.pn;
        const auto override = listOfOverride_.find(state.listOverride);
        if (override == listOfOverride_.end())
            return ListKind::Bullet;
        const auto levels = listLevels_.find(override->second);
        if (levels == listLevels_.end() || levels->second.empty())
            return ListKind::Bullet;
        const auto& kinds = levels->second;
        return kinds[std::min(static_cast<std::size_t>(state.level), kinds.size() - 1)];
    }

    void Parser::Fail(const QString& message)
    {
        if (error_.isEmpty())
            error_ = message;
    }
} // namespace

ParseResult ParseRtf(std::string_view input)
{
    return Parser(input).Run();
}

} // namespace tallowin::rtf
