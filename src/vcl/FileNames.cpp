#include "FileNames.h"

#include <cerrno>
#include <iconv.h>
#include <map>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when none starts there
// (a stray continuation byte, an overlong form, a surrogate, a cut-off sequence).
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

char32_t CodePoint(const std::string& text, std::size_t at, std::size_t length)
{
    static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(text[at]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The length of the character at text[at] when it is shown as it is; 0 when it is escaped
// byte by byte (no UTF-8 character, or a control character that would not show). A backslash
// shows as itself but is doubled in the escaped form.
std::size_t PlainCharacterAt(const std::string& text, std::size_t at)
{
    const std::size_t length = Utf8SequenceAt(text, at);
    return length != 0 && !IsControl(CodePoint(text, at, length)) ? length : 0;
}

// Every character of text would show as it is, with no backslash among them.
bool ShowsAsItIs(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = PlainCharacterAt(text, at);
        if (length == 0 || text[at] == '\\') return false;
        at += length;
    }
    return true;
}

bool HoldsPrivateUse(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at);
        const char32_t c = CodePoint(text, at, length);
        if (c >= 0xE000 && c <= 0xF8FF) return true;
        at += length;
    }
    return false;
}

class Big5Decoder {
public:
    Big5Decoder() : handle_(::iconv_open("UTF-8", "CP950")) { }
    ~Big5Decoder()
    {
        if (valid()) ::iconv_close(handle_);
    }
    Big5Decoder(const Big5Decoder&) = delete;
    Big5Decoder& operator=(const Big5Decoder&) = delete;

    // The UTF-8 text of bytes when they are Big5 through to their end; empty otherwise.
    std::string Decode(const std::string& bytes) const
    {
        if (!valid() || bytes.empty()) return "";
        std::string text(bytes.size() * 2, '\0');  // a Big5 character takes at most 3 bytes in UTF-8
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* out = text.data();
        std::size_t outLeft = text.size();
        if (::iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return "";
        text.resize(text.size() - outLeft);
        return text;
    }

private:
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle_;
};

// The Big5 text of a name when it is shown so: Big5, with nothing in it that needs escaping and
// none of the user-defined characters, which fonts do not hold and would show as empty boxes.
std::string Big5Text(const std::string& name)
{
    const std::string text = Big5Decoder().Decode(name);
    return ShowsAsItIs(text) && !HoldsPrivateUse(text) ? text : "";
}

}  // namespace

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

std::string ShownName(const std::string& name)
{
    if (ShowsAsItIs(name)) return name;
    const std::string big5 = Big5Text(name);
    return big5.empty() ? EscapedName(name) : big5;
}

std::vector<std::string> ShownNames(const std::vector<std::string>& names)
{
    std::vector<std::string> shown;
    std::map<std::string, int> uses;
    for (const std::string& name : names) ++uses[shown.emplace_back(ShownName(name))];
    // Names shown as themselves are all different, and escaped forms differ from them and from
    // each other; only a Big5 text can meet another entry's text.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (uses[shown[i]] > 1 && shown[i] != names[i]) shown[i] = EscapedName(names[i]);
    return shown;
}

std::string ShownPath(const std::string& path)
{
    std::string shown;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        shown += ShownName(path.substr(start, slash - start)) + '/';
    return shown + ShownName(path.substr(start));
}
