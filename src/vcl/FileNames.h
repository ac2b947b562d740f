#pragma once
// File names are bytes; the lists show them as text. A name that is UTF-8 is shown as it is,
// one that is Big5 (code page 950) and not UTF-8 as its Big5 text, and any other name in an
// escaped form from which its bytes can be read back, so that every entry names its own file.
#include <string>
#include <vector>

#include "EscapedName.h"

// The text (UTF-8) a list shows for a name: the name itself, its Big5 text or its escaped form.
std::string ShownName(const std::string& name);
// Every name of one list as ShownName shows it, except that Big5 texts that would look like
// another entry of the list are shown escaped: no two entries of a list look the same.
std::vector<std::string> ShownNames(const std::vector<std::string>& names);
// A path shown one name at a time.
std::string ShownPath(const std::string& path);
