#pragma once
// Modal boxes of the framework layer. Each waits until the user closes it.
#include <string>

// A box centred on the screen with the text and one OK button, captioned with the application's title.
void ShowMessage(const std::string& text);

// A plain box with the given caption, one OK button and no icon, owned by no window.
void PlainMessageBox(const std::string& text, const std::string& caption);
