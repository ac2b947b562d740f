// Playing the BMP files of a folder: Play, Pause, the speed and each tick.
#include <QImage>
#include <QListWidget>
#include <fstream>

#include "ForeignNames.h"
#include "MainWindowFixture.h"
#include "ModalBoxes.h"

namespace {

// A 24-bit BMP of one colour; the size tells the images apart.
void WriteBmp(const std::filesystem::path& path, int width, int height, QRgb colour = qRgb(10, 20, 30))
{
    // Three bytes per pixel without a colour table, which is what makes the saved file a 24-bit
    // one.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
}

// PlayIndex is the entry that the next tick will show, while the list's ItemIndex is the entry
// last shown or picked by the user. Play copies ItemIndex into PlayIndex; a tick that shows an
// image selects its entry and then moves PlayIndex one further. The tests follow playback through
// these two numbers and the frame width.
class PlaybackTest : public MainWindowTest {
protected:
    // Three images of different widths, and the window showing their folder.
    TForm1& WindowWithThreeImages()
    {
        // The files must exist before the window is created, because the list is not read again
        // for the same folder.
        WriteBmp(folder_ / "0001.bmp", 4, 3);
        WriteBmp(folder_ / "0002.bmp", 5, 3);
        WriteBmp(folder_ / "0003.bmp", 6, 3);
        return CreateMainWindow();
    }
    // A tick as the timer delivers it: through the bound event, so what escapes is shown.
    void Tick() { Form1->Timer1->OnTimer(Form1->Timer1); }
    // What each tick showed: the width of the frame, or 0 when the tick showed nothing.
    std::vector<int> Ticks(int count)
    {
        std::vector<int> shown;
        for (int i = 0; i < count; ++i) {
            // FrameWidth keeps the last image's width when a tick shows nothing, so it cannot tell
            // the two cases apart. A change of PlayIndex can, because it moves only when an image
            // was shown.
            const int before = PlayIndex;
            Tick();
            shown.push_back(PlayIndex != before ? FrameWidth : 0);
        }
        return shown;
    }

    // Constructed with the fixture and so before the window that the test body creates; boxes
    // raised from then on are recorded for the test to check.
    ModalBoxRecorder boxes_;
};

}  // namespace

// With an empty list Play itself refuses: it shows the box and never starts the timer. The caption
// is compared with Application's title, which the box takes over.
TEST_F(PlaybackTest, PlayInAFolderWithoutImagesSaysSoAndLeavesTheTimer)
{
    TForm1& form = CreateMainWindow();
    form.Button2Click(form.Button2);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"請先選擇影像~!"});
    EXPECT_EQ(boxes_.boxes()[0].caption, Application->Title());
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(PlayIndex, -1);
}

// Play checks only that the list has entries, so here it starts the timer with PlayIndex at -1.
// The first tick finds the negative index, stops the timer and shows its own text, which differs
// from Play's by its ending.
TEST_F(PlaybackTest, PlayWithNothingSelectedStopsAtTheFirstTick)
{
    TForm1& form = WindowWithThreeImages();
    form.Button2Click(form.Button2);
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_EQ(PlayIndex, -1);
    EXPECT_TRUE(boxes_.boxes().empty());

    Tick();
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"請先選擇影像"});
    EXPECT_FALSE(form.Image1->Picture()->HasGraphic());
}

TEST_F(PlaybackTest, ThreeEntriesPlayInOrderAndTheFourthTickEndsSilently)
{
    TForm1& form = WindowWithThreeImages();
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    // PlayIndex runs 0, 1, 2 and shows widths 4, 5 and 6. At the fourth tick it is 3, equal to the
    // number of entries, so the tick stops the timer and shows nothing.
    EXPECT_EQ(Ticks(4), (std::vector<int>{4, 5, 6, 0}));
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_EQ(form.FileListBox1->ItemIndex(), 2);
    EXPECT_EQ(form.GroupBox1->Caption(), "連續影像");
    EXPECT_TRUE(boxes_.boxes().empty());
}

// Playback does not wrap round: entry 2 is shown, then index 3 is past the end.
TEST_F(PlaybackTest, PlayFromTheLastEntryShowsItOnce)
{
    TForm1& form = WindowWithThreeImages();
    form.FileListBox1->Select(2);
    form.Button2Click(form.Button2);
    EXPECT_EQ(Ticks(2), (std::vector<int>{6, 0}));
    EXPECT_FALSE(form.Timer1->Enabled());
}

TEST_F(PlaybackTest, PauseThenPlayShowsTheImageOnViewAgain)
{
    TForm1& form = WindowWithThreeImages();
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    EXPECT_EQ(Ticks(2), (std::vector<int>{4, 5}));
    form.Button1Click(form.Button1);
    EXPECT_FALSE(form.Timer1->Enabled());
    // After two ticks PlayIndex is 2, but the selection is still on entry 1, the image on view.
    // Play starts again from the selection, so width 5 comes a second time before 6.
    EXPECT_EQ(PlayIndex, 2);

    form.Button2Click(form.Button2);
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_EQ(Ticks(3), (std::vector<int>{5, 6, 0}));

    // Play once finished shows the last image once more and finishes again.
    form.Button2Click(form.Button2);
    EXPECT_EQ(Ticks(2), (std::vector<int>{6, 0}));
}

// The period is 1000 / position with the fraction dropped: position 7 gives 142, not 143. Moving
// the bar must not start a stopped timer. Position 3 comes last because the window already starts
// with 333, so checking it first would prove nothing.
TEST_F(PlaybackTest, SpeedSetsThePeriodInWholeMilliseconds)
{
    TForm1& form = CreateMainWindow();
    for (const auto& [position, period] : std::vector<std::pair<int, int>>{{1, 1000}, {7, 142}, {30, 33}, {3, 333}}) {
        form.TrackBar1->SetPosition(position);  // fires the change as the user's move does
        EXPECT_EQ(form.Timer1->Interval(), period) << position;
        EXPECT_FALSE(form.Timer1->Enabled());
    }
}

// Here the ticks come from the event loop instead of Tick(). At position 30 the period is 33 ms,
// so three images and the closing tick take about 132 ms. PlayIndex ends at 3, the number of
// entries.
TEST_F(PlaybackTest, TheRealTimerPlaysTheSequence)
{
    TForm1& form = WindowWithThreeImages();
    form.TrackBar1->SetPosition(30);
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    ASSERT_TRUE(PumpUntil([&] { return !form.Timer1->Enabled(); }));
    EXPECT_EQ(PlayIndex, 3);
    EXPECT_EQ(FrameWidth, 6);
    EXPECT_TRUE(boxes_.boxes().empty());
}

// During playback PlayIndex leads, not the selection. After one tick it is 1; selecting entry 2
// does not change it, so the next tick shows width 5 and sets the selection back to 1.
TEST_F(PlaybackTest, AnotherSelectionDuringPlaybackIsPutBack)
{
    TForm1& form = WindowWithThreeImages();
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    Tick();
    form.FileListBox1->Select(2);
    Tick();
    EXPECT_EQ(form.FileListBox1->ItemIndex(), 1);
    EXPECT_EQ(FrameWidth, 5);
}

TEST_F(PlaybackTest, AFolderChangeKeepsThePositionInTheNewList)
{
    std::filesystem::create_directory(folder_ / "more");
    std::filesystem::create_directory(folder_ / "fewer");
    // Widths run from 11 to 14, apart from those in the other folders, so the width alone tells
    // which folder and entry was shown.
    for (int i = 1; i <= 4; ++i)
        WriteBmp(folder_ / "more" / std::string("m").append(std::to_string(i)).append(".bmp"), 10 + i, 2);
    WriteBmp(folder_ / "fewer" / "only.bmp", 9, 2);
    TForm1& form = WindowWithThreeImages();
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    Tick();

    form.DirectoryListBox1->SetDirectory((folder_ / "more").string());
    // A new folder clears the selection but leaves PlayIndex and the running timer as they are.
    EXPECT_EQ(form.FileListBox1->ItemIndex(), -1);
    Tick();
    EXPECT_EQ(FrameWidth, 12);  // entry 1 of the new list
    EXPECT_EQ(form.FileListBox1->ItemIndex(), 1);

    form.DirectoryListBox1->SetDirectory((folder_ / "fewer").string());
    // PlayIndex is now 2 and the new list has a single entry, so the tick ends playback as it does
    // after the last image, without a box.
    EXPECT_EQ(Ticks(1), std::vector<int>{0});
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(PlaybackTest, EachImageSizesTheViewsAndTheBoxes)
{
    WriteBmp(folder_ / "big.bmp", 320, 240);
    TForm1& form = CreateMainWindow();
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    Tick();
    EXPECT_EQ(FrameWidth, 320);
    EXPECT_EQ(FrameHeight, 240);
    for (TImage* view : {form.Image1, form.Image2}) {
        EXPECT_EQ(view->Width(), 320);
        EXPECT_EQ(view->Height(), 240);
    }
    // The frame size plus 15 and 25, as in the layout test. The second box then starts at the
    // first one's left edge plus 335 + 20 = 355.
    EXPECT_EQ(form.GroupBox1->Width(), 335);
    EXPECT_EQ(form.GroupBox1->Height(), 265);
    EXPECT_EQ(form.GroupBox2->Left(), form.GroupBox1->Left() + 355);
    // Image3 and Image4 start 8 to the right of their boxes' left edges and move onto the boxes'
    // corners once a frame has been laid out.
    EXPECT_EQ(form.Image3->Left(), form.GroupBox1->Left());
    EXPECT_EQ(form.Image3->Top(), form.GroupBox1->Top());
    EXPECT_EQ(form.Image4->Left(), form.GroupBox2->Left());
    EXPECT_EQ(form.Image4->Top(), form.GroupBox2->Top());
    EXPECT_EQ(WorkBitmap->PixelFormat(), TPixelFormat::pf24bit);
}

// The view keeps the file's own 8-bit format, while WorkBitmap is converted, so code reading
// WorkBitmap gets colours and not palette indices.
TEST_F(PlaybackTest, APaletteImageIsShownAsItIsWhileTheWorkBitmapHoldsItAt24Bits)
{
    QImage palette(7, 5, QImage::Format_Indexed8);
    QList<QRgb> colours(256, qRgb(9, 9, 9));  // a full table: Qt writes it as an 8-bit file
    colours[0] = qRgb(200, 100, 50);
    colours[1] = qRgb(1, 2, 3);
    palette.setColorTable(colours);
    palette.fill(0);
    palette.setPixel(3, 2, 1);
    ASSERT_TRUE(palette.save(QString::fromStdString((folder_ / "pal.bmp").string()), "BMP"));
    TForm1& form = CreateMainWindow();
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    Tick();
    EXPECT_EQ(form.Image1->Picture()->Bitmap()->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(WorkBitmap->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(FrameWidth, 7);
    EXPECT_EQ(FrameHeight, 5);
    // Canvas colours hold blue in the high byte and red in the low one. Palette entry 1, with red
    // 1, green 2 and blue 3, therefore reads 0x030201, and entry 0, with 200, 100 and 50, reads
    // 0x3264C8.
    EXPECT_EQ(WorkBitmap->Canvas()->Pixels(3, 2), 0x030201u);
    EXPECT_EQ(WorkBitmap->Canvas()->Pixels(0, 0), 0x3264C8u);
}

TEST_F(PlaybackTest, AFileThatCannotBeReadStopsPlaybackWithOneReport)
{
    WriteBmp(folder_ / "0001.bmp", 4, 3);
    {
        // The text begins with the two letters that open a BMP file, but no valid header follows,
        // so the file is listed by its name and fails only when it is loaded.
        std::ofstream(folder_ / "0002.bmp") << "BM not really a bitmap";
    }
    TForm1& form = CreateMainWindow();
    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    Tick();
    Tick();
    EXPECT_FALSE(form.Timer1->Enabled());
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].icon, ModalBoxRecorder::Icon::Critical);
    EXPECT_NE(boxes_.boxes()[0].text.find("0002.bmp"), std::string::npos) << boxes_.boxes()[0].text;
    // The failed tick leaves PlayIndex at 1, yet entry 1 is already selected. Play starts from the
    // selection, so both numbers point at the same file.
    EXPECT_EQ(PlayIndex, 1);
    EXPECT_EQ(form.FileListBox1->ItemIndex(), 1);
    EXPECT_EQ(form.Image1->Picture()->Bitmap()->Width(), 4);  // the earlier picture stays on view
    EXPECT_EQ(FrameWidth, 4);

    // The next Play tries the same file again.
    form.Button2Click(form.Button2);
    EXPECT_EQ(PlayIndex, 1);
}

TEST_F(PlaybackTest, EntriesPlayWhateverBytesTheirNamesHold)
{
    // Qt writes only UTF-8 names; the files then take their own names.
    WriteBmp(folder_ / "0001.bmp", 4, 3);
    WriteBmp(folder_ / "two", 5, 3);
    WriteBmp(folder_ / "three", 6, 3);
    // Renaming through std::filesystem passes the bytes on unchanged, so the names need not be
    // valid UTF-8.
    std::filesystem::rename(folder_ / "two", folder_ / (kUndecodable + ".bmp"));
    std::filesystem::rename(folder_ / "three", folder_ / (kBig5Digital + ".bmp"));
    {
        std::ofstream(folder_ / (kBig5Video + ".bmp")) << "BM not really a bitmap";
    }
    TForm1& form = CreateMainWindow();
    // The rows are read from the Qt widget because the test is about the text the user sees, which
    // differs from the bytes of the file name.
    auto* rows = static_cast<QListWidget*>(form.FileListBox1->widget());
    ASSERT_EQ(rows->count(), 4);
    EXPECT_EQ(rows->item(1)->text().toStdString(), kUndecodableShown + ".bmp");
    EXPECT_EQ(rows->item(2)->text().toStdString(), kVideo + ".bmp");
    EXPECT_EQ(rows->item(3)->text().toStdString(), kDigital + ".bmp");

    form.FileListBox1->Select(0);
    form.Button2Click(form.Button2);
    // The third tick meets the file that is no bitmap, so it shows nothing and playback stops
    // before entry 3 is reached.
    EXPECT_EQ(Ticks(3), (std::vector<int>{4, 5, 0}));
    // The file that is no bitmap is reported under the name the list shows.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].text.find("\"" + kVideo + ".bmp\""), std::string::npos) << boxes_.boxes()[0].text;

    // Selecting entry 3 starts behind the unreadable file. Width 6 shows that its name, too, leads
    // to the right file, and the count of boxes stays at 1.
    form.FileListBox1->Select(3);
    form.Button2Click(form.Button2);
    EXPECT_EQ(Ticks(1), std::vector<int>{6});
    EXPECT_EQ(boxes_.boxes().size(), 1u);
}
