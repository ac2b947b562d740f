#pragma once
// File names are bytes, and may hold what is no text: bytes that are no UTF-8 character, and
// control characters, which would break a line or move a terminal's cursor. Their escaped form
// is plain text on one line, from which the bytes can be read back.
#include <cstddef>
#include <string>

// The escaped form: backslash as \\, bytes that are no UTF-8 character and control characters
// as \xNN; the rest as it is. Every escaped form of a name in need of escaping holds a backslash,
// which no name shown as itself does.
std::string EscapedName(const std::string& name);

// Every character of text shows as it is, with no backslash among them: its escaped form is itself.
bool ShowsAsItIs(const std::string& text);

struct Utf8Character {
    std::size_t length = 0;  // 0 where no well-formed UTF-8 character starts
    char32_t code = 0;
};
// The character at text[at]: a stray continuation byte, an overlong form, a surrogate or a
// cut-off sequence is none.
Utf8Character Utf8CharacterAt(const std::string& text, std::size_t at);
