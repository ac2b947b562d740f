// The folder list and the file list with names that are not UTF-8: each entry shows a readable
// text and opens its own file or folder.
#include <QListWidget>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileCtrl.h"
#include "FolderEntries.h"
#include "ForeignNames.h"
#include "ScratchFolder.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Rows(TControl& list)
{
    auto* widget = static_cast<QListWidget*>(list.widget());
    std::vector<std::string> rows;
    for (int i = 0; i < widget->count(); ++i) rows.push_back(widget->item(i)->text().trimmed().toStdString());
    return rows;
}

int RowShowing(TControl& list, const std::string& text)
{
    const std::vector<std::string> rows = Rows(list);
    const auto row = std::find(rows.begin(), rows.end(), text);
    return row == rows.end() ? -1 : static_cast<int>(row - rows.begin());
}

class FileListsTest : public InScratchFolderTest {
protected:
    static void Write(const fs::path& path, const std::string& content) { std::ofstream(path) << content; }

    QWidget parent_;
};

}  // namespace

TEST_F(FileListsTest, EveryFileShownOpensItsOwnFile)
{
    Write(folder_ / (kBig5Digital + ".bmp"), "big5");
    Write(folder_ / "數位.bmp", "utf-8");
    Write(folder_ / (kUndecodable + ".BMP"), "undecodable");
    Write(folder_ / (kBig5Video + ".txt"), "not listed");
    TDirectoryListBox folders("folders", &parent_);
    TFileListBox files("files", &parent_);
    files.SetMask("*.BMP");
    folders.SetFileList(&files);

    // The Big5 name would look like the UTF-8 one beside it, so it is shown escaped.
    EXPECT_EQ(Rows(files), (std::vector<std::string>{"\\xBCƦ\\xEC.bmp", kUndecodableShown + ".BMP", "數位.bmp"}));
    const std::vector<std::string> contents{"big5", "undecodable", "utf-8"};
    ASSERT_EQ(files.Count(), 3);
    for (int i = 0; i < files.Count(); ++i)
        EXPECT_EQ(Content(files.Item(i)), contents[static_cast<std::size_t>(i)]) << i;
}

TEST_F(FileListsTest, EveryFolderShownChangesIntoItsOwnFolder)
{
    fs::create_directory(folder_ / kBig5Video);
    fs::create_directory(folder_ / kUndecodable);
    Write(folder_ / kBig5Video / (kBig5Digital + ".bmp"), "in the Big5 folder");
    Write(folder_ / kUndecodable / "b.bmp", "in the undecodable folder");
    TDirectoryListBox folders("folders", &parent_);
    TFileListBox files("files", &parent_);
    files.SetMask("*.BMP");
    folders.SetFileList(&files);

    folders.OpenEntry(RowShowing(folders, kVideo));
    EXPECT_EQ(folders.Directory(), (folder_ / kBig5Video).string());
    EXPECT_EQ(fs::current_path(), folder_ / kBig5Video);
    EXPECT_EQ(Rows(files), std::vector<std::string>{kDigital + ".bmp"});
    EXPECT_EQ(Content(files.Item(0)), "in the Big5 folder");
    EXPECT_EQ(Rows(folders).back(), kVideo);  // the path's last level, read as Big5 too

    // Back up through the parent's level, then into the other folder.
    folders.OpenEntry(RowShowing(folders, folder_.filename().string()));
    EXPECT_EQ(fs::current_path(), folder_);
    folders.OpenEntry(RowShowing(folders, kUndecodableShown));
    EXPECT_EQ(folders.Directory(), (folder_ / kUndecodable).string());
    EXPECT_EQ(fs::current_path(), folder_ / kUndecodable);
    EXPECT_EQ(Content(files.Item(0)), "in the undecodable folder");
}

TEST_F(FileListsTest, AFolderThatCannotBeOpenedIsNamedReadablyInTheError)
{
    TDirectoryListBox folders("folders", &parent_);
    try {
        folders.SetDirectory((folder_ / kBig5Video).string());
        FAIL() << "a missing folder was opened";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open folder " + folder_.string() + "/" + kVideo);
    }
}

TEST(FileMaskTest, NamesThatAreNotUtf8MatchInAUtf8Locale)
{
    // A matcher that decodes by the locale may give up on such a name and leave it unlisted.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    EXPECT_TRUE(MatchesMask(kBig5Digital + ".BMP", "*.bmp"));
    EXPECT_TRUE(MatchesMask(kUndecodable + ".bmp", "*.txt;*.BMP"));
    EXPECT_FALSE(MatchesMask(kBig5Digital + ".bmp.txt", "*.BMP"));
    std::setlocale(LC_ALL, previous.c_str());
}
