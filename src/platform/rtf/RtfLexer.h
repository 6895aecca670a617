// Splits RTF bytes into tokens: braces, control words, control symbols, \'hh bytes and text.
//
// The lexer allocates nothing: every token views the input. \binN data is consumed here and
// reported as one Binary token, so its bytes never reach the parser as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallowin::rtf {

enum class TokenKind {
    End,
    GroupOpen,
    GroupClose,
    ControlWord,
    ControlSymbol,
    HexByte,
    Text,
    Binary
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view word = {}; // ControlWord: its letters
    bool hasParameter = false; // ControlWord: a numeric parameter followed
    std::int32_t parameter = 0; // saturated to the range of a signed 32-bit number
    char symbol = 0; // ControlSymbol: the character after the backslash
    unsigned char byte = 0; // HexByte: the value of \'hh
    std::string_view text = {}; // Text: plain bytes, without line breaks
};

class Lexer {
public:
    explicit Lexer(std::string_view input)
        : input_(input)
    {
    }

    Token Next();

private:
    Token ReadBackslash();
    Token ReadControlWord();
    Token ReadHexByte();
    Token ReadText();
    [[nodiscard]] bool AtEnd() const { return pos_ >= input_.size(); }
    [[nodiscard]] char Peek() const { return input_[pos_]; }

    std::string_view input_;
    std::size_t pos_ = 0;
};

} // namespace tallowin::rtf
