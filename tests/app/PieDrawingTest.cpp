// How the chart draws the pie: no line across a slice that is the whole pie.
#include <QChart>
#include <QChartView>
#include <QImage>
#include <algorithm>

#include "MainWindowFixture.h"

namespace {

struct Colour {
    const char* name;
    int red, green, blue;
};

// The chart painted at that scale, as a screen that Qt scales shows it.
QImage Rendered(QWidget& widget, double scale)
{
    QImage picture(widget.size() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    widget.render(&picture);
    return picture;
}

// The slice whose colour a pixel shows, red, green or blue, also where a line's soft edge takes
// some white into it; -1 for none.
int SliceShown(QRgb pixel)
{
    const int red = qRed(pixel), green = qGreen(pixel), blue = qBlue(pixel);
    if (red - std::max(green, blue) >= 100) return 0;
    if (green - std::max(red, blue) >= 60) return 1;
    if (blue - std::max(red, green) >= 100) return 2;
    return -1;
}

class PieFixture : public MainWindowTest {
protected:
    // The form showing a picture of those colours, one pixel each, in the forward view.
    void ShowColours(const std::vector<Colour>& colours)
    {
        QImage picture(static_cast<int>(colours.size()), 1, QImage::Format_RGB888);
        for (int x = 0; x < picture.width(); ++x) {
            const Colour& c = colours[static_cast<std::size_t>(x)];
            picture.setPixel(x, 0, qRgb(c.red, c.green, c.blue));
        }
        const std::string path = (folder_ / "colours.bmp").string();
        ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
        ShowMainWindow();
        Form1->Image1->Picture()->LoadFromFile(path);
    }
    static void PointAt(int x) { Form1->Image1->OnMouseMove(Form1->Image1, TShiftState{}, x, 0); }
    static QChartView& View() { return *static_cast<QChartView*>(Form1->Chart1->widget()); }
    static QPointF PieCentre() { return Form1->Chart1->chart()->plotArea().center(); }
};

// --- a slice that is the whole pie

using WholeSliceTest = PieFixture;

// The slices of no size lie at 12 o'clock, where a border would run from the centre.
TEST_F(WholeSliceTest, ShowsNoLineAcrossThePie)
{
    ShowColours({{"Red", 255, 0, 0}});
    PointAt(0);
    Pump(20);
    const double scale = 2;
    const QImage picture = Rendered(View(), scale);
    for (double up = 0; up < 30; up += 0.5) {
        const QPoint at = ((PieCentre() - QPointF(0, up)) * scale).toPoint();
        EXPECT_EQ(SliceShown(picture.pixel(at)), 0) << up << " above the centre";
    }
}

}  // namespace
