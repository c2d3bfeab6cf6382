#pragma once
// Names that come from outside (file names, command-line words) are shown escaped, so that a name
// holding terminal control sequences cannot rewrite the user's screen or forge a message.
#include <string>
#include <string_view>

// The text with control characters (C0, DEL, and the C1 range as UTF-8 encodes it) and bytes that
// are not valid UTF-8 written as \n, \t, \r or \xHH; everything else, backslashes included, as is.
std::string EscapeControlCharacters(std::string_view text);
