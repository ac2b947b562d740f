#pragma once
// The three linked file-browser controls. The drive box moves the folder list, the folder list
// moves the file list, and each move makes that folder the process's current directory.
#include <map>
#include <string>
#include <vector>

#include "Controls.h"

class QComboBox;
class QListWidget;
class TDirectoryListBox;

// Lists the bare names of the ordinary, visible files of one folder that match its mask in
// any letter case, sorted without regard to case.
class TFileListBox : public TControl {
public:
    TFileListBox(std::string name, QWidget* parent);
    // A new mask lists the folder shown again.
    void SetMask(const std::string& mask);
    const std::string& Mask() const { return mask_; }
    void SetItemHeight(int pixels);

    const std::string& Directory() const { return directory_; }
    // Reads the folder's entries when it is another folder than the one shown.
    void SetDirectory(const std::string& directory);
    // Reads the entries of the folder shown again.
    void Update();

    int Count() const;
    // The name of entry index as the file system holds it, whatever text the row shows.
    std::string Item(int index) const;
    int ItemIndex() const;
    // Makes entry index the only selected one and scrolls it into view.
    void Select(int index);

private:
    void ReadEntries();

    QListWidget* list_;
    std::string mask_ = "*.*";
    std::string directory_;
    std::vector<std::string> names_;  // the bytes of each row's name, for opening
};

// The machine's drives: the root and the mounted block devices. Remembers the folder last
// shown on each drive.
class TDriveComboBox : public TControl {
public:
    TDriveComboBox(std::string name, QWidget* parent);
    void SetDirList(TDirectoryListBox* list);
    std::string Drive() const;
    // Shows the drive holding directory and remembers directory as that drive's folder.
    void FollowDirectory(const std::string& directory);
    // Chooses a drive as the user does: the folder list moves to that drive's folder.
    void ChooseDrive(const std::string& drive);

    static std::vector<std::string> Drives();
    static std::string DriveOf(const std::string& directory, const std::vector<std::string>& drives);

private:
    QComboBox* combo_;
    TDirectoryListBox* dirList_ = nullptr;
    std::vector<std::string> drives_;
    std::map<std::string, std::string> folderOfDrive_;
};

// Shows the path of its folder, one entry a level from the root, then the folder's
// sub-folders. Opening an entry makes it the folder.
class TDirectoryListBox : public TControl {
public:
    TDirectoryListBox(std::string name, QWidget* parent);
    void SetFileList(TFileListBox* list);
    void SetDriveCombo(TDriveComboBox* combo);
    void SetItemHeight(int pixels);

    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& directory);
    // Opens entry index as a double-click or Enter on it does.
    void OpenEntry(int index);
    int Count() const;
    // The text row index shows.
    std::string Item(int index) const;

private:
    void ShowEntries();

    QListWidget* list_;
    TFileListBox* fileList_ = nullptr;
    TDriveComboBox* driveCombo_ = nullptr;
    std::string directory_;
    std::vector<std::string> entryPaths_;  // the folder each row opens
};

// The process's current directory.
std::string CurrentDirectory();
