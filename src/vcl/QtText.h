#pragma once
// Our texts are UTF-8 std::strings; Qt's are QStrings.
#include <QString>
#include <string>

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQString(const QString& text) { return text.toStdString(); }
