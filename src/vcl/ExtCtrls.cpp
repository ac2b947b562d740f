#include "ExtCtrls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "BitmapPainter.h"
#include "SysUtils.h"

namespace {

bool HasBitmapExtension(const std::string& fileName)
{
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension == ".bmp";
}

// Qt passes on the window system's pointer place divided by the window's scale; multiplied
// back, it may fall short of its whole window pixel by a rounding error.
constexpr double kRoundingSlack = 1e-6;

class ImageView : public QWidget {
public:
    ImageView(QWidget* parent, TImage& image) : QWidget(parent), image_(image)
    {
        setMouseTracking(true);
        // Qt gives the pointer to the widget nearest its place rounded, so on a scaled window
        // the last window pixels of the picture go to the parent: the view takes them back.
        parent->setMouseTracking(true);
        parent->installEventFilter(this);
    }

    // A picture that covers the whole view paints every pixel of it, so nothing beneath the
    // view needs painting first; a smaller picture, or none, lets the parent show around it.
    void PictureChanged()
    {
        UpdateOpaqueness();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TPicture* picture = image_.Picture();
        if (!picture->HasGraphic()) return;
        QPainter painter(this);
        PaintBitmap(painter, *picture->Bitmap(), event->rect());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        UpdateOpaqueness();
        QWidget::resizeEvent(event);
    }
    void showEvent(QShowEvent* event) override
    {
        WatchWindow();
        QWidget::showEvent(event);
    }
    // Over the view's own window pixels, or anywhere while a button holds the pointer.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint pixel = PixelUnder(*event, *this);
        if (event->buttons() != Qt::NoButton || rect().contains(pixel)) Report(*event, pixel);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == watchedWindow_ && IsPointerEvent(*event))
            pointerInWindow_ = static_cast<QMouseEvent*>(event)->scenePosition();
        if (watched == parentWidget() && event->type() == QEvent::MouseMove && isVisible()) {
            const auto& move = *static_cast<QMouseEvent*>(event);
            const QPoint pixel = PixelUnder(move, *parentWidget());
            if (rect().contains(pixel)) Report(move, pixel);
        }
        return false;
    }

private:
    static bool IsPointerEvent(const QEvent& event)
    {
        return event.type() == QEvent::MouseMove || event.type() == QEvent::MouseButtonPress ||
               event.type() == QEvent::MouseButtonRelease;
    }
    // The window takes the pointer's place from the window system exactly, in fractions of its
    // own pixels; Qt rounds it for the widget, and when it makes up the move that brings the
    // pointer into a widget it even takes it back from the window's rounded place on the screen.
    void WatchWindow()
    {
        QWindow* window = this->window()->windowHandle();
        if (!window || window == watchedWindow_) return;
        window->installEventFilter(this);
        watchedWindow_ = window;
    }
    // The pointer's place in the window: the window's own while it belongs to this event.
    QPointF PointerInWindow(const QMouseEvent& event, const QWidget& receiver) const
    {
        const QPointF rounded = event.position() + QPointF(receiver.mapTo(window(), QPoint(0, 0)));
        const QPointF offBy = pointerInWindow_ - rounded;
        return std::abs(offBy.x()) < 1 && std::abs(offBy.y()) < 1 ? pointerInWindow_ : rounded;
    }
    // The view pixel shown on the window pixel that the pointer's hot spot is on.
    QPoint PixelUnder(const QMouseEvent& event, const QWidget& receiver) const
    {
        const double scale = devicePixelRatioF();
        const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * scale;
        const QPointF hotSpot = PointerInWindow(event, receiver) * scale;
        const auto windowPixel = [](double at) { return static_cast<int>(std::floor(at + kRoundingSlack)); };
        return {PixelAxis{scale, corner.x()}.ViewPixel(windowPixel(hotSpot.x())),
                PixelAxis{scale, corner.y()}.ViewPixel(windowPixel(hotSpot.y()))};
    }
    void Report(const QMouseEvent& event, const QPoint& pixel)
    {
        if (!image_.OnMouseMove) return;
        const Qt::MouseButtons buttons = event.buttons();
        const Qt::KeyboardModifiers keys = event.modifiers();
        TShiftState shift{keys.testFlag(Qt::ShiftModifier),  keys.testFlag(Qt::ControlModifier),
                          keys.testFlag(Qt::AltModifier),    buttons.testFlag(Qt::LeftButton),
                          buttons.testFlag(Qt::RightButton), buttons.testFlag(Qt::MiddleButton)};
        image_.OnMouseMove(&image_, shift, pixel.x(), pixel.y());
    }
    void UpdateOpaqueness()
    {
        TPicture* picture = image_.Picture();
        const bool covered =
            picture->HasGraphic() && picture->Bitmap()->Width() >= width() && picture->Bitmap()->Height() >= height();
        setAttribute(Qt::WA_OpaquePaintEvent, covered);
    }

    TImage& image_;
    QWindow* watchedWindow_ = nullptr;  // the form's window, which outlives the view
    QPointF pointerInWindow_{-1, -1};
};

}  // namespace

void TPicture::LoadFromFile(const std::string& fileName)
{
    if (!HasBitmapExtension(fileName)) throw EInvalidGraphic("Unknown picture file extension (" + fileName + ")");
    auto loaded = std::make_unique<TBitmap>();
    loaded->LoadFromFile(fileName);
    bitmap_ = std::move(loaded);
    changed_();
}

void TPicture::SaveToFile(const std::string& fileName) const
{
    if (!bitmap_) throw Exception("Cannot save an empty picture to " + fileName);
    bitmap_->SaveToFile(fileName);
}

void TPicture::Assign(const TBitmap& bitmap)
{
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    bitmap_ = std::move(copy);
    changed_();
}

TBitmap* TPicture::Bitmap()
{
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

TImage::TImage(std::string name, QWidget* parent)
    : TGraphicControl(std::move(name), new ImageView(parent, *this)),
      picture_([this] { static_cast<ImageView*>(widget())->PictureChanged(); })
{ }

TImage::~TImage() = default;

TTimer::TTimer(std::string name, QWidget* owner) : TComponent(std::move(name)), timer_(new QTimer(owner))
{
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [this] {
        if (OnTimer) OnTimer(this);
    });
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    Restart();
}

void TTimer::Restart()
{
    timer_->stop();
    if (enabled_ && interval_ > 0) timer_->start(interval_);
}
