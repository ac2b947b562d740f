// The open-file dialog's window: its entries keep their names' bytes, and what is typed opens a
// folder or is chosen.
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ForeignNames.h"
#include "OpenFileBox.h"
#include "ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// The pattern is in capitals while files such as clip.avi are not, so the rows expected below also
// prove that matching ignores case. A new box starts with the type at index 0.
const std::vector<OpenFileBox::FileType> kAviOrAll{{"AVI files (*.avi)", "*.AVI"}, {"All files", "*"}};

// Drives the box through its child widgets, found by the object names "folders", "files" and
// "name", so these names are part of what the tests rely on.
class OpenFileBoxTest : public ScratchFolderTest {
protected:
    // The temporary stream closes at the end of the statement, so the file is on disk before a box
    // lists its folder. The parent folder must exist already.
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
    static QListWidget* List(OpenFileBox& box, const char* name) { return box.findChild<QListWidget*>(name); }
    static std::vector<std::string> Rows(OpenFileBox& box, const char* name)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List(box, name)->count(); ++i)
            rows.push_back(List(box, name)->item(i)->text().toStdString());
        return rows;
    }
    // A double-click on the row of list that shows text.
    static void Activate(OpenFileBox& box, const char* name, const std::string& text)
    {
        const QList<QListWidgetItem*> found =
            List(box, name)->findItems(QString::fromStdString(text), Qt::MatchExactly);
        // Just one row may carry the text. A failed ASSERT returns from this helper only; the test
        // that called it goes on.
        ASSERT_EQ(found.size(), 1) << text;
        emit List(box, name)->itemActivated(found.front());
    }
    static void Type(OpenFileBox& box, const std::string& text)
    {
        box.findChild<QLineEdit*>("name")->setText(QString::fromStdString(text));
        // Called directly, with no event loop running, so a test can read Folder(), result() and
        // ChosenPath() right after.
        box.accept();
    }
};

}  // namespace

// The box speaks the window's language whatever the locale, and Alt with a label's letter goes
// to the control it names.
TEST_F(OpenFileBoxTest, TheBoxIsInTraditionalChinese)
{
    OpenFileBox box(nullptr, {}, folder_.string());
    EXPECT_EQ(box.windowTitle().toStdString(), "開啟");
    struct Label {
        std::string text;
        QWidget* buddy;
    };
    // A null buddy marks a plain heading without an Alt letter; the other labels must lead to the
    // widget given here.
    const std::vector<Label> expected{{"查詢(&I):", List(box, "folders")},
                                      {"檔案", nullptr},
                                      {"資料夾", nullptr},
                                      {"檔案名稱(&N):", box.findChild<QLineEdit*>("name")},
                                      {"檔案類型(&T):", box.findChild<QComboBox*>()}};
    for (const Label& label : expected) {
        SCOPED_TRACE(label.text);
        QLabel* shown = nullptr;
        for (QLabel* candidate : box.findChildren<QLabel*>())
            if (candidate->text().toStdString() == label.text) shown = candidate;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->buddy(), label.buddy);
    }
    std::vector<std::string> buttons;
    for (QAbstractButton* button : box.findChild<QDialogButtonBox*>()->buttons())
        buttons.push_back(button->text().toStdString());
    // Platforms order dialog buttons differently. Sorted by their bytes, 取消 comes before 開啟
    // everywhere.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"取消", "開啟(&O)"}));
    // No file types were passed in, so the box has to supply this one itself.
    EXPECT_EQ(box.findChild<QComboBox*>()->currentText().toStdString(), "所有檔案 (*)");
}

TEST_F(OpenFileBoxTest, AVideoOfBig5NameInAFolderOfBig5NameIsChosenByWhatTheRowsShow)
{
    fs::create_directory(folder_ / kBig5Video);
    for (const std::string& name :
         std::vector<std::string>{kBig5Digital + ".AVI", "clip.avi", kUndecodable + ".avi", "notes.txt"})
        Touch(folder_ / kBig5Video / name);
    OpenFileBox box(nullptr, kAviOrAll, folder_.string());
    EXPECT_EQ(Rows(box, "folders"), (std::vector<std::string>{"..", kVideo + "/"}));

    Activate(box, "folders", kVideo + "/");
    EXPECT_EQ(box.Folder(), (folder_ / kBig5Video).string());
    // Rows are ordered by the text shown, not by the names' bytes: the escaped name starts with a
    // backslash (0x5C), before the "c" of clip.avi (0x63) and the UTF-8 of 數. By raw bytes
    // clip.avi would lead and the name starting with 0xFF would come last. notes.txt is filtered
    // out.
    EXPECT_EQ(Rows(box, "files"),
              (std::vector<std::string>{kUndecodableShown + ".avi", "clip.avi", kDigital + ".AVI"}));

    List(box, "files")->setCurrentRow(2);  // a click on the row
    EXPECT_EQ(box.findChild<QLineEdit*>("name")->text().toStdString(), kDigital + ".AVI");
    box.accept();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    // The name line holds UTF-8 text, yet the path must hold the Big5 bytes on disk, so the box
    // has to lead the shown text back to its entry.
    EXPECT_EQ(box.ChosenPath(), (folder_ / kBig5Video / (kBig5Digital + ".AVI")).string());
}

TEST_F(OpenFileBoxTest, ARowIsChosenByADoubleClickOrByTypingWhatItShows)
{
    Touch(folder_ / (kUndecodable + ".avi"));
    fs::create_directory(folder_ / kBig5Video);
    Touch(folder_ / kBig5Video / "clip.avi");
    {
        OpenFileBox box(nullptr, kAviOrAll, folder_.string());
        Activate(box, "files", kUndecodableShown + ".avi");
        EXPECT_EQ(box.result(), QDialog::Accepted);
        EXPECT_EQ(box.ChosenPath(), (folder_ / (kUndecodable + ".avi")).string());
    }
    // A fresh box, since the one above has already been accepted and its result would hide a later
    // failure.
    OpenFileBox box(nullptr, kAviOrAll, folder_.string());
    // The row ends in a slash and the typed text does not; both must lead to the folder.
    Type(box, kVideo);  // the folder's row shows 影片: typing that opens it
    EXPECT_EQ(box.Folder(), (folder_ / kBig5Video).string());
    // The undecodable file lies in the folder above, so its shown name means something only after
    // going back up.
    Activate(box, "folders", "..");
    Type(box, kUndecodableShown + ".avi");
    EXPECT_EQ(box.ChosenPath(), (folder_ / (kUndecodable + ".avi")).string());
}

TEST_F(OpenFileBoxTest, ATypedNameOpensAFolderOrIsChosenAsItIs)
{
    fs::create_directory(folder_ / "sub");
    OpenFileBox box(nullptr, kAviOrAll, folder_.string());

    Type(box, "");
    // Rejected is also the result a QDialog has before it is closed, so here it says only that
    // nothing was accepted.
    EXPECT_EQ(box.result(), QDialog::Rejected);  // nothing to choose: the box stays open
    Type(box, "sub");
    EXPECT_EQ(box.Folder(), (folder_ / "sub").string());
    EXPECT_EQ(box.result(), QDialog::Rejected);
    // A typed folder name is used up by opening it; left in place, it would be taken for a name
    // inside the new folder.
    EXPECT_TRUE(box.findChild<QLineEdit*>("name")->text().isEmpty());

    Activate(box, "folders", "..");
    // Going up gives the parent's own path, not one ending in "sub/..".
    EXPECT_EQ(box.Folder(), folder_.string());

    Type(box, "sub/new.avi");  // need not exist, as the platform's open dialog allows
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.ChosenPath(), (folder_ / "sub" / "new.avi").string());
    // An absolute path replaces the current folder instead of being joined to it. The result is
    // still Accepted from the step before, so only the path tells anything here.
    Type(box, "/elsewhere/movie.avi");
    EXPECT_EQ(box.ChosenPath(), "/elsewhere/movie.avi");
}

TEST_F(OpenFileBoxTest, EnterOnAFolderRowOpensTheFolderAndChoosesNothing)
{
    fs::create_directory(folder_ / "sub");
    Touch(folder_ / "clip.avi");
    OpenFileBox box(nullptr, kAviOrAll, folder_.string());
    // QDialog lets Enter click its default button only while that button is visible, so without
    // this the key could not choose clip.avi by mistake and the test would prove little.
    box.show();
    List(box, "files")->setCurrentRow(0);  // the name line now holds clip.avi
    // Row 0 is "..", so row 1 is "sub/".
    List(box, "folders")->setCurrentRow(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(List(box, "folders"), &enter);
    EXPECT_EQ(box.Folder(), (folder_ / "sub").string());
    EXPECT_EQ(box.result(), QDialog::Rejected);
    EXPECT_TRUE(box.ChosenPath().empty());

    QApplication::sendEvent(box.findChild<QLineEdit*>("name"), &enter);  // Enter on the name chooses it
    // The name survives a folder opened from its row and is joined to the folder now open:
    // sub/clip.avi, though clip.avi was picked one level up and sub is empty.
    EXPECT_EQ(box.ChosenPath(), (folder_ / "sub" / "clip.avi").string());
}

TEST_F(OpenFileBoxTest, EachFileTypeListsItsOwnFilesAndAFolderGoneOpensTheOneAbove)
{
    Touch(folder_ / "a.avi");
    Touch(folder_ / "b.txt");
    // Both last levels are missing, so the box has to climb twice, past "gone", to reach a folder
    // that exists.
    OpenFileBox box(nullptr, kAviOrAll, (folder_ / "gone" / "deeper").string());
    EXPECT_EQ(box.Folder(), folder_.string());
    EXPECT_EQ(Rows(box, "files"), std::vector<std::string>{"a.avi"});
    box.findChild<QComboBox*>()->setCurrentIndex(1);
    EXPECT_EQ(Rows(box, "files"), (std::vector<std::string>{"a.avi", "b.txt"}));
}
