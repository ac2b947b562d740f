// The text shown for a file name's bytes.
#include <gtest/gtest.h>
#include <set>

#include "FileNames.h"
#include "ForeignNames.h"

TEST(ShownNameTest, UtfEightAsItIsBigFiveAsItsTextTheRestEscaped)
{
    struct Case {
        std::string name, shown;
    };
    for (const Case& c : std::vector<Case>{
             {"0001.bmp", "0001.bmp"},
             {"數位.bmp", "數位.bmp"},
             {kBig5Digital + ".bmp", "數位.bmp"},
             {"\xB3\x5C.bmp", "許.bmp"},  // Big5 whose second byte is a backslash
             {kUndecodable + ".bmp", "\\xFF\\xFE.bmp"},  // neither UTF-8 nor Big5
             {"\xBC.bmp", "\\xBC.bmp"},  // a Big5 lead byte without its second
             {"\xA4\x40\\", "\\xA4@\\\\"},  // Big5 holding a backslash of its own
             {"\xC8\xFE", "\\xC8\\xFE"},  // a Big5 code mapped to private use
             {"\x80", "\\x80"},  // Big5 for a control character
             {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate in UTF-8 form
             {"\xC0\x80", "\\xC0\\x80"},  // an overlong NUL
             {"tab\there", "tab\\x09here"},
             {"a\\b.bmp", "a\\\\b.bmp"},  // a backslash is doubled once escaping
             {"數位\xFF", "數位\\xFF"},  // UTF-8 kept beside an escaped byte
         })
        EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
}

TEST(ShownNameTest, NoTwoEntriesOfAListLookTheSame)
{
    // Each pair would look alike if shown naively: the same Big5 and UTF-8 text, a literal
    // "\xBC" and the byte it spells, a backslash doubled or not.
    const std::vector<std::string> names{"許.bmp", "\xB3\x5C.bmp", "\\xBC.bmp",           "\xBC.bmp", "a\\\\b", "a\\b",
                                         "數位",   kBig5Digital,   "\\xBC\\xC6\\xA6\\xEC"};
    const std::vector<std::string> shown = ShownNames(names);
    ASSERT_EQ(shown.size(), names.size());
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), names.size());
    EXPECT_EQ(shown[0], "許.bmp");  // the UTF-8 name keeps its text
    EXPECT_EQ(shown[1], "\\xB3\\\\.bmp");  // the Big5 one that looked like it is escaped
    EXPECT_EQ(shown[6], "數位");
    EXPECT_EQ(shown[7], "\\xBCƦ\\xEC");  // C6 A6 is a UTF-8 character, and stays one
    EXPECT_EQ(shown[8], "\\\\xBC\\\\xC6\\\\xA6\\\\xEC");
    // Alone in its list a Big5 name shows its text.
    EXPECT_EQ(ShownNames({kBig5Digital, "0001.bmp"}), (std::vector<std::string>{kDigital, "0001.bmp"}));
}

TEST(ShownNameTest, APathIsShownOneNameAtATime)
{
    EXPECT_EQ(ShownPath("/home/ann/" + kBig5Video + "/" + kUndecodable + "/"), "/home/ann/影片/\\xFF\\xFE/");
    EXPECT_EQ(ShownPath("/"), "/");
}
