/*
 * Cuts the input into tokens on demand, moving one position forward and never back. Next looks at
 * one character and hands over to a reader, which leaves the position just after what it consumed.
 * Tokens hold views, so the input must outlive them. An End token marks the end of the input.
 */
#include "platform/rtf/RtfLexer.h"

#include <algorithm>
#include <limits>

namespace tallowin::rtf {

namespace {
    bool IsLetter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    bool IsDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

    int HexValue(char c)
    {
        if (IsDigit(c))
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Bytes that end a stretch of plain text.
    bool IsSpecial(char c)
    {
        return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n';
    }
} // namespace

Token Lexer::Next()
{
    while (!AtEnd()) {
        const char c = Peek();
        if (c == '\r' || c == '\n') {
            ++pos_; // line breaks in RTF source are not text
            continue;
        }
        if (c == '{') {
            ++pos_;
            return { .kind = TokenKind::GroupOpen };
        }
        if (c == '}') {
            ++pos_;
            return { .kind = TokenKind::GroupClose };
        }
        if (c == '\\')
            return ReadBackslash();
        return ReadText();
    }
    return {};
}

Token Lexer::ReadBackslash()
{
    ++pos_;
    // A lone backslash at the very end yields the End token.
    if (AtEnd())
        return {};
    const char c = Peek();
    if (IsLetter(c))
        return ReadControlWord();
    ++pos_;
    if (c == '\'')
        return ReadHexByte();
    // Of a CR LF pair only the CR is taken here; Next skips the LF, so the pair makes one mark.
    if (c == '\r' || c == '\n') // a backslash before a line break is a paragraph mark
        return { .kind = TokenKind::ControlWord, .word = "par" };
    return { .kind = TokenKind::ControlSymbol, .symbol = c };
}

Token Lexer::ReadControlWord()
{
    const std::size_t start = pos_;
    while (!AtEnd() && IsLetter(Peek()))
        ++pos_;
    Token token { .kind = TokenKind::ControlWord, .word = input_.substr(start, pos_ - start) };

    // A minus counts as a sign only before a digit: "\b-x" is the word b and then the text "-x".
    const bool negative
        = !AtEnd() && Peek() == '-' && pos_ + 1 < input_.size() && IsDigit(input_[pos_ + 1]);
    if (negative)
        ++pos_;
    if (!AtEnd() && IsDigit(Peek())) {
        constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
        std::int64_t value = 0;
        while (!AtEnd() && IsDigit(Peek())) {
            // Capping at each step keeps the 64-bit product from overflowing, however many digits
            // follow.
            value = std::min(limit, value * 10 + (Peek() - '0'));
            ++pos_;
        }
        token.hasParameter = true;
        token.parameter = static_cast<std::int32_t>(negative ? -value : value);
    }
    if (!AtEnd() && Peek() == ' ')
        ++pos_; // the delimiting space belongs to the control word

    // The delimiting space is already gone, so the data starts exactly here. A negative length
    // skips nothing, and one past the end stops at the end.
    if (token.word == "bin" && token.hasParameter) {
        const std::size_t length
            = static_cast<std::size_t>(std::max<std::int32_t>(0, token.parameter));
        pos_ += std::min(length, input_.size() - pos_);
        return { .kind = TokenKind::Binary };
    }
    return token;
}

Token Lexer::ReadHexByte()
{
    int value = 0;
    int digits = 0;
    // "\'e9" gives 14 * 16 + 9 = 233. One digit is enough: "\'4g" gives 4 and leaves g as text.
    while (digits < 2 && !AtEnd() && HexValue(Peek()) >= 0) {
        value = value * 16 + HexValue(Peek());
        ++pos_;
        ++digits;
    }
    if (digits == 0)
        return { .kind = TokenKind::ControlSymbol, .symbol = '\'' };
    return { .kind = TokenKind::HexByte, .byte = static_cast<unsigned char>(value) };
}

Token Lexer::ReadText()
{
    // Next calls this only on an ordinary character, so the token is not empty and the position
    // moves on.
    const std::size_t start = pos_;
    while (!AtEnd() && !IsSpecial(Peek()))
        ++pos_;
    return { .kind = TokenKind::Text, .text = input_.substr(start, pos_ - start) };
}

} // namespace tallowin::rtf
