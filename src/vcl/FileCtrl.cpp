#include "FileCtrl.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <mntent.h>
#include <system_error>
#include <unistd.h>

#include "FileNames.h"
#include "FolderEntries.h"
#include "QtText.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::string Normalised(const std::string& directory)
{
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::absolute(directory, error), error);
    if (error) path = fs::absolute(directory);
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

void MakeCurrent(const std::string& directory)
{
    if (::chdir(directory.c_str()) != 0) throw EFOpenError("Cannot open folder " + ShownPath(directory));
}

void SetRowHeight(QListWidget* list, int pixels)
{
    list->setUniformItemSizes(true);
    list->setProperty("rowHeight", pixels);
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, pixels));
}

void AddRow(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    const QVariant height = list->property("rowHeight");
    if (height.isValid()) item->setSizeHint(QSize(0, height.toInt()));
}

// A list whose entries open on a double-click or on Enter.
class FolderList : public QListWidget {
public:
    FolderList(QWidget* parent, TDirectoryListBox& owner) : QListWidget(parent), owner_(owner)
    {
        connect(this, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* item) { owner_.OpenEntry(row(item)); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
            owner_.OpenEntry(currentRow());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    TDirectoryListBox& owner_;
};

// A list where Home and End choose the first and last entry even while none is chosen. Qt's
// list takes End from no current entry to the first, and neither key selects the entry that
// is current without being selected (the first, once Tab has given the list the focus).
class FileList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool homeOrEnd = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
        if (homeOrEnd && event->modifiers() == Qt::NoModifier && count() > 0) {
            setCurrentRow(event->key() == Qt::Key_Home ? 0 : count() - 1, QItemSelectionModel::ClearAndSelect);
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    // Qt's list asks the display server where the pointer is whenever it scrolls, to move its
    // hover onto the entry now under it: a round trip on every playback tick once the selection
    // scrolls the list, during which the tick waits for the server. Whether the pointer is over
    // the list at all is known without asking, and only then can the hover have moved. (The
    // list holds all its entries, so there is nothing for the scroll to fetch either.)
    void verticalScrollbarValueChanged(int value) override
    {
        if (viewport()->underMouse()) QListWidget::verticalScrollbarValueChanged(value);
    }
};

}  // namespace

std::string CurrentDirectory()
{
    std::error_code error;
    return fs::current_path(error).string();
}

// --- the file list

TFileListBox::TFileListBox(std::string name, QWidget* parent)
    : TControl(std::move(name), new FileList(parent)), list_(static_cast<QListWidget*>(widget()))
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
}

void TFileListBox::SetMask(const std::string& mask)
{
    mask_ = mask;
    if (!directory_.empty()) ReadEntries();
}

void TFileListBox::SetItemHeight(int pixels) { SetRowHeight(list_, pixels); }

void TFileListBox::SetDirectory(const std::string& directory)
{
    const std::string folder = Normalised(directory);
    if (folder == directory_) return;
    directory_ = folder;
    ReadEntries();
}

void TFileListBox::Update() { ReadEntries(); }

void TFileListBox::ReadEntries()
{
    MakeCurrent(directory_);
    names_.clear();
    list_->clear();
    for (const FolderEntry& entry : MatchingFiles(directory_, mask_)) {
        names_.push_back(entry.name);
        AddRow(list_, ToQString(entry.shown));
    }
}

int TFileListBox::Count() const { return list_->count(); }

std::string TFileListBox::Item(int index) const
{
    if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return names_[static_cast<std::size_t>(index)];
}

int TFileListBox::ItemIndex() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void TFileListBox::Select(int index)
{
    QListWidgetItem* item = list_->item(index);
    if (!item) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    const QSignalBlocker quiet(list_);
    list_->clearSelection();
    list_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    list_->scrollToItem(item);
}

// --- the drive box

TDriveComboBox::TDriveComboBox(std::string name, QWidget* parent)
    : TControl(std::move(name), new QComboBox(parent)), combo_(static_cast<QComboBox*>(widget())), drives_(Drives())
{
    for (const std::string& drive : drives_) combo_->addItem(ToQString(ShownPath(drive)));
    FollowDirectory(CurrentDirectory());
    QObject::connect(combo_, &QComboBox::activated, [this](int index) { ChooseDrive(drives_.at(index)); });
}

std::vector<std::string> TDriveComboBox::Drives()
{
    std::vector<std::string> drives{"/"};
    // getmntent undoes the octal escapes that the table writes for blanks and other bytes.
    const std::unique_ptr<FILE, int (*)(FILE*)> mounts(::setmntent("/proc/mounts", "r"), ::endmntent);
    while (const mntent* mount = mounts ? ::getmntent(mounts.get()) : nullptr) {
        const std::string device = mount->mnt_fsname, mountPoint = mount->mnt_dir;
        if (device.rfind("/dev/", 0) != 0 || mountPoint == "/") continue;
        if (std::find(drives.begin(), drives.end(), mountPoint) == drives.end()) drives.push_back(mountPoint);
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

std::string TDriveComboBox::DriveOf(const std::string& directory, const std::vector<std::string>& drives)
{
    std::string best = "/";
    for (const std::string& drive : drives) {
        const bool inside = directory == drive || directory.rfind(drive + "/", 0) == 0;
        if (inside && drive.size() > best.size()) best = drive;
    }
    return best;
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list)
{
    dirList_ = list;
    if (list) list->SetDriveCombo(this);
}

std::string TDriveComboBox::Drive() const { return drives_.at(static_cast<std::size_t>(combo_->currentIndex())); }

void TDriveComboBox::FollowDirectory(const std::string& directory)
{
    const std::string drive = DriveOf(directory, drives_);
    folderOfDrive_[drive] = directory;
    const QSignalBlocker quiet(combo_);
    combo_->setCurrentIndex(static_cast<int>(std::find(drives_.begin(), drives_.end(), drive) - drives_.begin()));
}

void TDriveComboBox::ChooseDrive(const std::string& drive)
{
    const auto remembered = folderOfDrive_.find(drive);
    const std::string folder = remembered != folderOfDrive_.end() ? remembered->second : drive;
    if (dirList_)
        dirList_->SetDirectory(folder);
    else
        FollowDirectory(folder);
}

// --- the folder list

TDirectoryListBox::TDirectoryListBox(std::string name, QWidget* parent)
    : TControl(std::move(name), new FolderList(parent, *this)), list_(static_cast<QListWidget*>(widget()))
{
    directory_ = Normalised(CurrentDirectory());
    ShowEntries();
}

void TDirectoryListBox::SetFileList(TFileListBox* list)
{
    fileList_ = list;
    if (fileList_) fileList_->SetDirectory(directory_);
}

void TDirectoryListBox::SetDriveCombo(TDriveComboBox* combo)
{
    driveCombo_ = combo;
    if (driveCombo_) driveCombo_->FollowDirectory(directory_);
}

void TDirectoryListBox::SetItemHeight(int pixels) { SetRowHeight(list_, pixels); }

void TDirectoryListBox::SetDirectory(const std::string& directory)
{
    const std::string folder = Normalised(directory);
    std::error_code error;
    if (!fs::is_directory(folder, error)) throw EFOpenError("Cannot open folder " + ShownPath(directory));
    if (folder != directory_) {
        MakeCurrent(folder);
        directory_ = folder;
        ShowEntries();
    }
    if (driveCombo_) driveCombo_->FollowDirectory(directory_);
    if (fileList_) fileList_->SetDirectory(directory_);
}

void TDirectoryListBox::OpenEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(entryPaths_.size())) return;
    SetDirectory(entryPaths_[static_cast<std::size_t>(index)]);
}

int TDirectoryListBox::Count() const { return list_->count(); }
std::string TDirectoryListBox::Item(int index) const { return FromQString(list_->item(index)->text()); }

void TDirectoryListBox::ShowEntries()
{
    list_->clear();
    entryPaths_.clear();
    const fs::path folder(directory_);
    fs::path level;
    int depth = 0;
    for (const fs::path& part : folder) {
        level /= part;
        AddRow(list_, QString(depth * 2, ' ') + ToQString(ShownName(part.string())));
        entryPaths_.push_back(level.string());
        ++depth;
    }
    list_->setCurrentRow(depth - 1);

    for (const FolderEntry& entry : SubFolders(directory_)) {
        AddRow(list_, QString(depth * 2, ' ') + ToQString(entry.shown));
        entryPaths_.push_back(PathIn(directory_, entry.name));
    }
}
