/*
 * Walks the text once, copying printable ASCII and valid UTF-8 sequences and escaping the rest. An
 * invalid sequence loses one byte at a time, so the scan resumes at the next byte and a valid
 * character after it survives.
 */
#include "platform/EscapedText.h"

#include <cstdint>

namespace {
void AppendHex(std::string& out, std::uint8_t c)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}

// Length of the valid UTF-8 sequence at text[i] (1 to 4), or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    const std::uint8_t c = byte(i);
    std::size_t n = 0;
    std::uint32_t low = 0;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, low = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, low = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, low = 0x10000;
    else
        return 0;
    // The caller keeps i below the size, so the subtraction cannot wrap.
    if (text.size() - i < n)
        return 0;
    // Keeps the lead byte's payload: for n = 3 the mask is 0x0F, so E2 82 AC yields 0x20AC.
    std::uint32_t code = c & (0x3F >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool bSurrogate = code >= 0xD800 && code <= 0xDFFF;
    // A code below `low` was written longer than needed, as in E0 80 80.
    return code < low || code > 0x10FFFF || bSurrogate ? 0 : n;
}
} // namespace

std::string EscapeControlCharacters(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t c = std::uint8_t(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++i;
        } else if (c == '\n' || c == '\t' || c == '\r') {
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text, i) : 0;
                   n > 0 && !(c == 0xC2 && std::uint8_t(text[i + 1]) < 0xA0)) {
            // U+0080..U+009F are the C1 controls; a terminal may take U+009B as an escape.
            out.append(text.substr(i, n));
            i += n;
        } else {
            // A C1 control takes two rounds: C2 9B becomes \xc2 and then \x9b.
            AppendHex(out, c);
            ++i;
        }
    }
    return out;
}
