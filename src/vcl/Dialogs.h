#pragma once
// Modal boxes of the framework layer. Each waits until the user closes it.
#include <string>

#include "Classes.h"

// A box centred on the screen with the text and one OK button, captioned with the application's title.
void ShowMessage(const std::string& text);

// A plain box with the given caption, one OK button and no icon, owned by no window.
void PlainMessageBox(const std::string& text, const std::string& caption);

// The modal open-file dialog. Filter follows the "description|patterns|..." form, patterns
// separated by ';' and matched in any letter case.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(std::string name) : TComponent(std::move(name)) { }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    const std::string& Filter() const { return filter_; }
    // True when the user chose a file; FileName() is then its full path, in the bytes the
    // file system holds.
    bool Execute();
    const std::string& FileName() const { return fileName_; }

private:
    std::string filter_;
    std::string fileName_;
    std::string folder_;  // where the last file was chosen
};
