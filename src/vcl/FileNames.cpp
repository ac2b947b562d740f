#include "FileNames.h"

#include <cerrno>
#include <iconv.h>
#include <map>

namespace {

// text is UTF-8 through to its end.
bool HoldsPrivateUse(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = Utf8CharacterAt(text, at);
        if (character.code >= 0xE000 && character.code <= 0xF8FF) return true;
        at += character.length;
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
