#include "EscapedName.h"

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead == 0xE0)
        length = 3, low = 0xA0;
    else if (lead == 0xED)
        length = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF)
        length = 3;
    else if (lead == 0xF0)
        length = 4, low = 0x90;
    else if (lead == 0xF4)
        length = 4, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3)
        length = 4;
    else
        return 0;
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The length of the character at text[at] when it is shown as it is; 0 when it is escaped
// byte by byte (no UTF-8 character, or a control character that would not show). A backslash
// shows as itself but is doubled in the escaped form.
std::size_t PlainCharacterAt(const std::string& text, std::size_t at)
{
    const Utf8Character character = Utf8CharacterAt(text, at);
    return character.length != 0 && !IsControl(character.code) ? character.length : 0;
}

}  // namespace

Utf8Character Utf8CharacterAt(const std::string& text, std::size_t at)
{
    static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    Utf8Character character;
    character.length = Utf8SequenceAt(text, at);
    if (character.length == 0) return character;
    character.code = static_cast<unsigned char>(text[at]) & kLeadBits[character.length];
    for (std::size_t i = 1; i < character.length; ++i)
        character.code = character.code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return character;
}

bool ShowsAsItIs(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = PlainCharacterAt(text, at);
        if (length == 0 || text[at] == '\\') return false;
        at += length;
    }
    return true;
}

std::string EscapedName(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        const std::size_t length = PlainCharacterAt(name, at);
        if (length == 0) {
            shown += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
            ++at;
            continue;
        }
        if (c == '\\') shown += '\\';
        shown.append(name, at, length);
        at += length;
    }
    return shown;
}
