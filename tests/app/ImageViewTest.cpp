// The forward view on screen: the picture at its natural size from the corner, and its group
// box's own surface wherever the picture does not reach.
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <cstdlib>

#include "MainWindowFixture.h"

namespace {

const QColor kPicture(10, 20, 30);

class ImageViewTest : public MainWindowTest {
protected:
    TForm1& ShowingAPicture(int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB888);
        picture.fill(kPicture);
        EXPECT_TRUE(picture.save(QString::fromStdString((folder_ / "picture.bmp").string()), "BMP"));
        TForm1& form = ShowMainWindow();
        PlayIndex = 0;
        form.Timer1Timer(form.Timer1);
        return form;
    }
    // What the window shows at a point of the forward view.
    static QColor ViewPixel(const TForm1& form, int x, int y)
    {
        const QImage shown = form.window()->grab().toImage();
        const QPoint at = form.Image1->widget()->mapTo(form.window(), QPoint(x, y));
        return shown.pixelColor(at);
    }
    // The group box's surface left of the view in row y of the view, where nothing else lies.
    static QColor BoxSurface(const TForm1& form, int y)
    {
        const QPoint at = form.Image1->widget()->mapTo(form.window(), QPoint(-4, y));
        return form.window()->grab().toImage().pixelColor(at);
    }
    // The style shades the box a little from place to place.
    static bool LooksLike(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
               std::abs(a.blue() - b.blue()) <= 6;
    }
    static bool Opaque(const TForm1& form) { return form.Image1->widget()->testAttribute(Qt::WA_OpaquePaintEvent); }
};

}  // namespace

TEST_F(ImageViewTest, APictureThatFillsTheViewPaintsAllOfIt)
{
    const TForm1& form = ShowingAPicture(40, 30);
    EXPECT_TRUE(Opaque(form));
    for (const QPoint& at : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
        EXPECT_EQ(ViewPixel(form, at.x(), at.y()), kPicture);
}

TEST_F(ImageViewTest, AroundASmallerPictureTheFormShows)
{
    TForm1& form = ShowingAPicture(40, 30);
    // As the export leaves it: the view rounded up beyond its picture.
    form.Image1->SetWidth(48);
    form.Image1->SetHeight(32);
    EXPECT_FALSE(Opaque(form));
    EXPECT_EQ(ViewPixel(form, 39, 29), kPicture);
    EXPECT_TRUE(LooksLike(ViewPixel(form, 45, 10), BoxSurface(form, 10)));
    EXPECT_TRUE(LooksLike(ViewPixel(form, 10, 31), BoxSurface(form, 31)));
    form.Image1->SetWidth(40);
    form.Image1->SetHeight(30);
    EXPECT_TRUE(Opaque(form));
}

TEST_F(ImageViewTest, WithoutAPictureTheViewLetsTheFormShow)
{
    const TForm1& form = ShowMainWindow();
    EXPECT_FALSE(Opaque(form));
    EXPECT_TRUE(LooksLike(ViewPixel(form, 50, 50), BoxSurface(form, 50)));
}
