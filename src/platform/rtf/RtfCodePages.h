// The 8-bit text of RTF: which Windows code page applies and how its bytes become Unicode.
//
// A font's \fcharset names the code page of text in that font; text in a font without a
// charset of its own uses the document's \ansicpg. Windows-1252 is decoded here; every other
// code page (1250-1258, 874 and the East Asian double-byte ones) goes through Qt's decoders.
// Any other code page decodes as Windows-1252.
#pragma once

#include <QString>
#include <QStringDecoder>
#include <map>
#include <string_view>

namespace tallowin::rtf {

inline constexpr int DefaultCodePage = 1252;

// The code page of an \fcharset value; `fallback` for the default charset and unknown values.
int CodePageOfCharset(int charset, int fallback);

// The Windows-1252 byte of a character; -1 when the code page lacks it.
int Cp1252ByteOf(char16_t character);

class TextDecoder {
public:
    // Appends the decoded bytes; an incomplete multi-byte character at the end is dropped.
    void Append(int codePage, std::string_view bytes, QString& out);

private:
    QStringDecoder* DecoderFor(int codePage);

    std::map<int, QStringDecoder> decoders_; // created on first use; invalid ones kept too
};

} // namespace tallowin::rtf
