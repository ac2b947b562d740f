#pragma once
// The window of the open-file dialog: the folder on view, its sub-folders, its files of the
// chosen type and a line for a name. Qt's own file dialog drops names that are not UTF-8 and
// hands back text, not the file's bytes; here every entry keeps its bytes, so each one shown
// opens, and the chosen path is the file's own.
#include <QDialog>
#include <string>
#include <vector>

#include "FolderEntries.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

class OpenFileBox : public QDialog {
public:
    struct FileType {
        std::string description;
        std::string mask;  // patterns separated by ';'
    };
    OpenFileBox(QWidget* parent, std::vector<FileType> types, const std::string& folder);

    const std::string& Folder() const { return folder_; }
    void ShowFolder(const std::string& folder);
    // The full path of the file chosen, once the box is accepted.
    const std::string& ChosenPath() const { return chosen_; }

    // Takes the entry picked or the name typed: a folder is opened, anything else is chosen.
    void accept() override;

protected:
    // Enter acts on the row or the name line it is pressed on; the default button does not
    // take it as well.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A label of the box; Alt and its marked letter go to buddy, when there is one.
    QLabel* Label(const char* text, QWidget* buddy);
    void ShowFiles();
    void PickFile(int row);
    // What a name in the name line stands for: the entry of the folder on view whose row shows
    // it, so that the text of a row names that row's bytes; else the name as typed, in UTF-8.
    std::string PathFor(const std::string& typed) const;

    QLabel* place_;
    QListWidget* folders_;
    QListWidget* files_;
    QLineEdit* name_;
    QComboBox* typeBox_;
    std::vector<FileType> types_;
    std::string folder_;
    std::vector<std::string> folderPaths_;  // the folder each row of folders_ opens
    std::vector<FolderEntry> subFolders_;
    std::vector<FolderEntry> fileEntries_;  // the file of each row of files_
    std::string chosen_;
};
