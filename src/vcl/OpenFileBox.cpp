/*
 * Runs a modal box for choosing one file by browsing or typing. ShowFolder settles on a folder
 * that exists, fills the folder rows and ends in ShowFiles, which lists the files matching the
 * chosen type. Each list widget has a vector beside it in the same row order, so a row number
 * leads back to the bytes of the entry. A picked file only puts its shown text in the name line;
 * accept reads that line, turns it into a path through PathFor, and either opens the folder it
 * names or ends the dialog with it.
 */
#include "OpenFileBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "FileNames.h"
#include "QtText.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path)
{
    // The error_code form does not throw, so a path that cannot be examined counts as no folder.
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string ParentOf(const std::string& folder)
{
    // A bare relative name such as "a" has an empty parent; answering "/" lets the climb in
    // NearestFolder end.
    const std::string parent = fs::path(folder).parent_path().string();
    return parent.empty() ? "/" : parent;
}

// The folder itself, or the closest one above it that is still there.
std::string NearestFolder(const std::string& path)
{
    std::string folder = fs::path(path).lexically_normal().string();
    // The parent of "/a/b/" is "/a/b", so with the slash left on, the ".." row would lead back to
    // the same folder.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    while (folder != "/" && !IsFolder(folder)) folder = ParentOf(folder);
    return folder;
}

}  // namespace

OpenFileBox::OpenFileBox(QWidget* parent, std::vector<FileType> types, const std::string& folder)
    : QDialog(parent),
      place_(new QLabel(this)),
      folders_(new QListWidget(this)),
      files_(new QListWidget(this)),
      name_(new QLineEdit(this)),
      typeBox_(new QComboBox(this)),
      types_(std::move(types))
{
    // The window's own language, whatever the locale; Alt and the letter in brackets go to
    // the control the label names.
    setWindowTitle("開啟");
    folders_->setObjectName("folders");
    files_->setObjectName("files");
    name_->setObjectName("name");
    // ShowFiles indexes types_ with at least 0, so the list must never be empty.
    if (types_.empty()) types_.push_back({"所有檔案 (*)", "*"});
    // Filled before currentIndexChanged is connected, because the first item added changes the
    // index while no folder is set yet.
    for (const FileType& type : types_) typeBox_->addItem(ToQString(type.description));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Open)->setText("開啟(&O)");
    buttons->button(QDialogButtonBox::Cancel)->setText("取消");
    auto* layout = new QGridLayout(this);
    auto* place = new QHBoxLayout;
    place->addWidget(Label("查詢(&I):", folders_));
    place->addWidget(place_, 1);
    layout->addLayout(place, 0, 0, 1, 2);
    layout->addWidget(Label("檔案", nullptr), 1, 0);
    layout->addWidget(Label("資料夾", nullptr), 1, 1);
    layout->addWidget(files_, 2, 0);
    layout->addWidget(folders_, 2, 1);
    layout->addWidget(Label("檔案名稱(&N):", name_), 3, 0, 1, 2);
    layout->addWidget(name_, 4, 0, 1, 2);
    layout->addWidget(Label("檔案類型(&T):", typeBox_), 5, 0, 1, 2);
    layout->addWidget(typeBox_, 6, 0, 1, 2);
    layout->addWidget(buttons, 7, 0, 1, 2);
    resize(560, 420);

    connect(name_, &QLineEdit::returnPressed, this, &OpenFileBox::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &OpenFileBox::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OpenFileBox::reject);
    connect(folders_, &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        ShowFolder(folderPaths_.at(static_cast<std::size_t>(folders_->row(item))));
    });
    connect(files_, &QListWidget::currentRowChanged, [this](int row) { PickFile(row); });
    connect(files_, &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        PickFile(files_->row(item));
        accept();
    });
    connect(typeBox_, &QComboBox::currentIndexChanged, [this] { ShowFiles(); });
    ShowFolder(folder);
    // What is typed at once names the file, as in any open dialog.
    name_->setFocus();
}

QLabel* OpenFileBox::Label(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setBuddy(buddy);
    return label;
}

void OpenFileBox::ShowFolder(const std::string& folder)
{
    // The argument may refer to an element of folderPaths_, so it has to be used before that
    // vector is cleared below.
    folder_ = NearestFolder(folder);
    place_->setText(ToQString(ShownPath(folder_)));

    folders_->clear();
    folderPaths_.clear();
    // Every row added gets its path pushed in the same step, which keeps row numbers valid as
    // indexes; the root has no ".." row.
    if (folder_ != "/") {
        folders_->addItem("..");
        folderPaths_.push_back(ParentOf(folder_));
    }
    subFolders_ = SubFolders(folder_);
    for (const FolderEntry& entry : subFolders_) {
        folders_->addItem(ToQString(entry.shown + "/"));
        folderPaths_.push_back(PathIn(folder_, entry.name));
    }
    ShowFiles();
}

void OpenFileBox::ShowFiles()
{
    // Keeps PickFile from running while the rows and fileEntries_ disagree, and so leaves the name
    // line alone.
    const QSignalBlocker quiet(files_);
    files_->clear();
    const std::size_t type = static_cast<std::size_t>(std::max(typeBox_->currentIndex(), 0));
    fileEntries_ = MatchingFiles(folder_, types_.at(type).mask);
    for (const FolderEntry& entry : fileEntries_) files_->addItem(ToQString(entry.shown));
}

void OpenFileBox::PickFile(int row)
{
    // The row is -1 when no file is current.
    if (row < 0 || row >= static_cast<int>(fileEntries_.size())) return;
    name_->setText(ToQString(fileEntries_[static_cast<std::size_t>(row)].shown));
}

void OpenFileBox::keyPressEvent(QKeyEvent* event)
{
    // The row or the name line that Enter was pressed on has acted on it already.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return event->accept();
    // Other keys keep their usual effect, such as Esc cancelling the box.
    QDialog::keyPressEvent(event);
}

std::string OpenFileBox::PathFor(const std::string& typed) const
{
    // Files are searched first, so a file wins over a folder shown with the same text.
    for (const std::vector<FolderEntry>* entries : {&fileEntries_, &subFolders_})
        for (const FolderEntry& entry : *entries)
            if (entry.shown == typed) return PathIn(folder_, entry.name);
    // Needs a non-empty name, which accept ensures. "/tmp/a.bmp" stays as it is, while "a.bmp" is
    // taken inside folder_.
    return typed.front() == '/' ? typed : PathIn(folder_, typed);
}

void OpenFileBox::accept()
{
    const std::string typed = FromQString(name_->text());
    if (typed.empty()) return;
    const std::string path = PathFor(typed);
    if (IsFolder(path)) {
        ShowFolder(path);
        // Empties the line so that another Enter does not look up the old name in the new folder.
        name_->clear();
        return;
    }
    // Set before the dialog ends, so the caller finds the path ready; the file need not exist.
    chosen_ = path;
    QDialog::accept();
}
