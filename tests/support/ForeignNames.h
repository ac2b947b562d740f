#pragma once
// File names as older systems left them: bytes that are not UTF-8.
#include <string>

// "數位" (digital) in Big5, as a Traditional Chinese system of the time wrote it.
inline const std::string kBig5Digital = "\xBC\xC6\xA6\xEC";
inline const std::string kDigital = "數位";
// "影片" (video) in Big5.
inline const std::string kBig5Video = "\xBC\x76\xA4\xF9";
inline const std::string kVideo = "影片";
// Bytes that are neither UTF-8 nor Big5, and the escaped text shown for them.
inline const std::string kUndecodable = "\xFF\xFE";
inline const std::string kUndecodableShown = "\\xFF\\xFE";
