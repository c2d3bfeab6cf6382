/*
 * Checks that EscapeControlCharacters makes control characters and bytes that are not valid UTF-8
 * visible as escapes, while printable text, valid UTF-8 and backslashes pass unchanged.
 */
#include "platform/EscapedText.h"

#include <gtest/gtest.h>

TEST(EscapedText, ControlCharactersAreEscapedAndTextKept)
{
    // The explicit length 8 keeps the text behind the embedded nul, where a plain literal would
    // end.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain name.bmp", "plain name.bmp"},
        {"a\x1b[31mred", "a\\x1b[31mred"},
        {"line\nbreak\ttab\rcr", "line\\nbreak\\ttab\\rcr"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"}, // UTF-8 kept
        {"c1\xc2\x9b"
         "2J",
         "c1\\xc2\\x9b2J"},               // U+009B, a terminal's CSI
        {"bad\xff\xc3", "bad\\xff\\xc3"}, // not UTF-8
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControlCharacters(c.in), c.out) << c.out;
}
