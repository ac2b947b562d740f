// The frames of the drive box and the two lists show whole at every scale, wherever a control
// starts among the device's pixels.
#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <memory>

#include "FileCtrl.h"
#include "FrameGaps.h"
#include "MainWindowFixture.h"

namespace {

// The widget and all it holds painted at that scale, as a screen that Qt scales shows it.
QImage Rendered(QWidget& widget, double scale)
{
    QImage picture(widget.size() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    widget.render(&picture);
    return picture;
}

std::string Gaps(const QImage& picture, const LogicalBox& box, double scale)
{
    return FrameGaps(box, {0, 0, scale}, [&](int x, int y) {
        if (!picture.valid(x, y)) return false;
        const QRgb pixel = picture.pixel(x, y);
        return FrameShade(qRed(pixel), qGreen(pixel), qBlue(pixel));
    });
}

std::string ScaleName(const ::testing::TestParamInfo<double>& info)
{
    return "Scale" + std::to_string(static_cast<int>(info.param * 100));
}

class FileBrowserFramesTest : public MainWindowTest, public ::testing::WithParamInterface<double> { };

// Under the menu bar, the controls of the form start part-way into a device pixel at some scales.
TEST_P(FileBrowserFramesTest, FramesAreWhole)
{
    ShowMainWindow();
    // The focus frame, which would cover the drive box's own, goes to a button.
    Form1->Button2->widget()->setFocus();
    Pump(20);
    QMainWindow& window = *Form1->window();
    const QImage picture = Rendered(window, GetParam());
    for (const TControl* control :
         std::initializer_list<const TControl*>{Form1->DriveComboBox1, Form1->DirectoryListBox1, Form1->FileListBox1}) {
        const QWidget& widget = *control->widget();
        const QPoint place = widget.mapTo(&window, QPoint(0, 0));
        EXPECT_EQ(Gaps(picture, {place.x(), place.y(), widget.width(), widget.height()}, GetParam()), "")
            << control->Name();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, FileBrowserFramesTest, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0), ScaleName);

using ListFramesTest = ::testing::TestWithParam<double>;

// Lists at each quarter of a device pixel across, of heights and widths that end on each too.
TEST_P(ListFramesTest, AListsFrameIsWholeWhereverItLies)
{
    QWidget panel;
    panel.resize(330, 130);
    std::vector<std::unique_ptr<TFileListBox>> lists;
    for (int i = 0; i < 16; ++i) {
        lists.push_back(std::make_unique<TFileListBox>("FileListBox" + std::to_string(i), &panel));
        lists.back()->widget()->setGeometry(5 + i * 20 + i % 4, 21 + i / 4, 12 + i / 4, 96 + i % 4);
    }
    panel.show();
    const QImage picture = Rendered(panel, GetParam());
    for (const auto& list : lists) {
        const QRect place = list->widget()->geometry();
        EXPECT_EQ(Gaps(picture, {place.x(), place.y(), place.width(), place.height()}, GetParam()), "")
            << "a list at " << place.x() << ", " << place.y() << " of " << place.width() << " x " << place.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ListFramesTest, ::testing::Values(1.25, 1.5, 1.75), ScaleName);

}  // namespace
