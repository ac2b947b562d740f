#pragma once
// Our texts are UTF-8 std::strings; Qt's are QStrings. File names are bytes, not texts: a list
// shows them through ShownName (FileNames.h) and keeps the bytes for opening.
#include <QString>
#include <string>

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQString(const QString& text) { return text.toStdString(); }
