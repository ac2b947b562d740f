// How the chart draws the pie: no line across a slice that is the whole pie; the slices'
// colours in their order, also when all three are 0; and the marks legible whatever the colour:
// a label for each slice, none over another and all inside the chart, drawn where it stands,
// at every scale.
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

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

// --- the marks

struct Mark {
    std::string text;
    QRectF place;  // in the chart view's coordinates
};

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts) joined += "\"" + text + "\" ";
    return joined;
}

std::string Text(const QRectF& r)
{
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

class MarksFixture : public PieFixture {
protected:
    // Every text the chart's scene shows (its title's item holds none).
    static std::vector<Mark> Marks()
    {
        std::vector<Mark> marks;
        for (QGraphicsItem* item : View().scene()->items()) {
            QString text;
            if (const auto* simple = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item))
                text = simple->text();
            else if (const auto* rich = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                text = rich->toPlainText();
            if (item->isVisible() && !text.isEmpty())
                marks.push_back({text.toStdString(), View().mapFromScene(item->sceneBoundingRect()).boundingRect()});
        }
        return marks;
    }

    // Three marks with the slices' labels, apart from each other, inside the chart.
    static ::testing::AssertionResult Legible(const std::vector<Mark>& marks, const Colour& colour)
    {
        std::vector<std::string> texts,
            labels{std::to_string(colour.red), std::to_string(colour.green), std::to_string(colour.blue)};
        for (const Mark& mark : marks) texts.push_back(mark.text);
        std::sort(texts.begin(), texts.end());
        std::sort(labels.begin(), labels.end());
        if (texts != labels) return ::testing::AssertionFailure() << "the marks say " << Joined(texts);
        const QRectF chart(View().rect());
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (!chart.contains(marks[i].place))
                return ::testing::AssertionFailure() << "mark " << marks[i].text << " at " << Text(marks[i].place)
                                                     << " reaches out of the chart, " << Text(chart);
            for (std::size_t j = i + 1; j < marks.size(); ++j)
                if (marks[i].place.intersects(marks[j].place))
                    return ::testing::AssertionFailure()
                           << "marks " << marks[i].text << " at " << Text(marks[i].place) << " and " << marks[j].text
                           << " at " << Text(marks[j].place) << " overlap";
        }
        return ::testing::AssertionSuccess();
    }
};

// The core of a glyph: a dark grey or black. The arms and the glyphs' soft edges are lighter,
// the slices are not grey.
bool Ink(QRgb pixel)
{
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return high < 100 && high - low < 24;
}

// The four colours whose marks fell on each other, and two more, at three scales.
struct Case {
    Colour colour;
    double scale;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.colour.name << " at " << c.scale; }

const Colour kColours[] = {{"Black", 0, 0, 0},     {"White", 255, 255, 255}, {"Red", 255, 0, 0},
                           {"Grey10", 10, 10, 10}, {"AlmostRed", 255, 1, 0}, {"Blue", 0, 0, 255}};
const double kScales[] = {1, 1.5, 2};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Colour& colour : kColours)
        for (const double scale : kScales) cases.push_back({colour, scale});
    return cases;
}

class PieMarksTest : public MarksFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Where each slice's middle lies, in degrees clockwise from 12 o'clock; equal thirds when the
    // slices are all 0. None for a slice too narrow to find in a pie that has some.
    static std::vector<std::optional<double>> Middles(const Colour& colour)
    {
        const double values[3] = {double(colour.red), double(colour.green), double(colour.blue)};
        const double total = values[0] + values[1] + values[2];
        std::vector<std::optional<double>> middles;
        double before = 0;
        for (const double value : values) {
            if (total == 0)
                middles.push_back(120.0 * static_cast<double>(middles.size()) + 60);
            else if (value / total * 360 >= 10)
                middles.push_back((before + value / 2) / total * 360);
            else
                middles.push_back(std::nullopt);
            before += value;
        }
        return middles;
    }
    // The first slice colour met going out from the pie's centre at that angle.
    static int SliceAt(const QImage& picture, double scale, double angle)
    {
        const double radians = angle * std::numbers::pi / 180;
        for (double out = 0; out < 80; out += 0.25) {
            const QPoint at = ((PieCentre() + QPointF(std::sin(radians), -std::cos(radians)) * out) * scale).toPoint();
            if (!picture.valid(at)) break;
            if (const int slice = SliceShown(picture.pixel(at)); slice >= 0) return slice;
        }
        return -1;
    }
};

TEST_P(PieMarksTest, MarksAreLegibleAndSlicesShowInOrder)
{
    const Case& c = GetParam();
    ShowColours({c.colour});
    PointAt(0);
    Pump(20);
    const std::vector<Mark> marks = Marks();
    ASSERT_TRUE(Legible(marks, c.colour));

    const QImage picture = Rendered(View(), c.scale);
    std::vector<int> inkInside(marks.size(), 0);
    int inkElsewhere = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (!Ink(picture.pixel(x, y))) continue;
            const QPointF at = QPointF(x + 0.5, y + 0.5) / c.scale;
            const auto mark =
                std::find_if(marks.begin(), marks.end(), [&](const Mark& m) { return m.place.contains(at); });
            if (mark == marks.end())
                ++inkElsewhere;
            else
                ++inkInside[static_cast<std::size_t>(mark - marks.begin())];
        }
    EXPECT_EQ(inkElsewhere, 0) << "text drawn outside the marks' places";
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_GE(inkInside[i], 4 * c.scale * c.scale) << "mark " << marks[i].text << " hardly shows";

    const std::vector<std::optional<double>> middles = Middles(c.colour);
    for (int slice = 0; slice < 3; ++slice) {
        const auto middle = middles[static_cast<std::size_t>(slice)];
        if (!middle) continue;
        EXPECT_EQ(SliceAt(picture, c.scale, *middle), slice) << "at " << *middle << " degrees";
    }
}

INSTANTIATE_TEST_SUITE_P(ColoursAndScales, PieMarksTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.colour.name) + "Scale" +
                                    std::to_string(static_cast<int>(info.param.scale * 100));
                         });

// Every mix of a few values, each as the pointer reaches its pixel.
using PieMarksSweepTest = MarksFixture;

TEST_F(PieMarksSweepTest, MarksStayApartForEveryMixOfValues)
{
    const int values[] = {0, 1, 5, 50, 128, 254, 255};
    std::vector<Colour> colours;
    for (const int red : values)
        for (const int green : values)
            for (const int blue : values) colours.push_back({"", red, green, blue});
    ShowColours(colours);
    for (std::size_t x = 0; x < colours.size(); ++x) {
        const Colour& c = colours[x];
        PointAt(static_cast<int>(x));
        EXPECT_TRUE(Legible(Marks(), c)) << "for " << c.red << ", " << c.green << ", " << c.blue;
    }
}

}  // namespace
