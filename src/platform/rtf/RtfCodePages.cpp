/*
 * Turns the 8-bit text of RTF into Unicode. A charset is first mapped to a code page, which then
 * selects either the table here or a Qt decoder kept for reuse. Where no decoder can be had, the
 * bytes still decode, as Windows-1252.
 */
#include "platform/rtf/RtfCodePages.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tallowin::rtf {

namespace {
    // Windows-1252 bytes 0x80-0x9F; the five the code page leaves undefined keep their C1 value.
    constexpr std::array<char16_t, 32> Cp1252High = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
    };

    // Outside 0x80-0x9F a byte is its own Unicode value: 0xE9 gives U+00E9, while 0x80 gives
    // U+20AC from the table.
    void AppendCp1252(std::string_view bytes, QString& out)
    {
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            out.append(byte >= 0x80 && byte < 0xA0 ? QChar(Cp1252High[byte - 0x80]) : QChar(byte));
        }
    }

    QByteArray DecoderName(int codePage)
    {
        switch (codePage) {
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        case 10000:
            return "macintosh";
        default:
            return "windows-" + QByteArray::number(codePage);
        }
    }
} // namespace

int Cp1252ByteOf(char16_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return character;
    // The position in the table gives the byte: U+2122 is at index 25, so 0x80 + 25 = 0x99. U+0080
    // is not in the table and gives -1.
    const auto found = std::find(Cp1252High.begin(), Cp1252High.end(), character);
    return found == Cp1252High.end() ? -1 : 0x80 + static_cast<int>(found - Cp1252High.begin());
}

int CodePageOfCharset(int charset, int fallback)
{
    switch (charset) {
    case 0: // ANSI
    case 2: // Symbol: its glyphs sit on the Windows-1252 byte values
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return fallback;
    }
}

void TextDecoder::Append(int codePage, std::string_view bytes, QString& out)
{
    QStringDecoder* decoder = codePage == DefaultCodePage ? nullptr : DecoderFor(codePage);
    if (decoder == nullptr) {
        AppendCp1252(bytes, out);
        return;
    }
    out.append(decoder->decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    // The decoder is shared by later calls: a lead byte left at the end of this text would
    // otherwise join the first byte of the next.
    decoder->resetState();
}

QStringDecoder* TextDecoder::DecoderFor(int codePage)
{
    // Windows-1252 is absent because Append handles it before asking. Numbers outside the list
    // never reach the map, so a document naming odd code pages cannot make it grow.
    static constexpr std::array Known = { 437, 850, 874, 932, 936, 949, 950, 1250, 1251, 1253, 1254,
        1255, 1256, 1257, 1258, 10000 };
    if (std::find(Known.begin(), Known.end(), codePage) == Known.end())
        return nullptr;
    auto found = decoders_.find(codePage);
    if (found == decoders_.end())
        found
            = decoders_.emplace(codePage, QStringDecoder(DecoderName(codePage).constData())).first;
    // The pointer stays good while other decoders are added, since std::map does not move its
    // elements.
    return found->second.isValid() ? &found->second : nullptr;
}

} // namespace tallowin::rtf
