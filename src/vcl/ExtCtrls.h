#pragma once
// The image view with its picture, and the message timer.
#include <functional>
#include <memory>
#include <string>

#include "Controls.h"
#include "Events.h"
#include "Graphics.h"

class QTimer;

// What an image view shows. It holds at most one bitmap; every change repaints the view.
class TPicture {
public:
    explicit TPicture(std::function<void()> changed) : changed_(std::move(changed)) { }

    // The extension selects the reader (.bmp in any letter case); the picture is replaced only
    // when the file was read.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void Assign(const TBitmap& bitmap);
    // The picture as a bitmap; an empty bitmap when it holds none.
    TBitmap* Bitmap();
    bool HasGraphic() const { return bitmap_ != nullptr; }

private:
    std::unique_ptr<TBitmap> bitmap_;
    std::function<void()> changed_;
};

// Draws its picture at natural size from its top-left corner: not stretched, not centred,
// and not sized to the picture (callers size the view).
class TImage : public TGraphicControl {
public:
    TImage(std::string name, QWidget* parent);
    ~TImage() override;
    TPicture* Picture() { return &picture_; }
    TMouseMoveEvent OnMouseMove;

private:
    TPicture picture_;
};

// The window system's message timer: ticks come through whatever message loop runs, a tick
// that falls due while the previous one still waits is not added.
class TTimer : public TComponent {
public:
    TTimer(std::string name, QWidget* owner);
    bool Enabled() const { return enabled_; }
    // Writing the value it already has changes nothing; turning it on starts a full period.
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    // A new value takes effect at once; on a running timer the period starts again.
    void SetInterval(int milliseconds);
    TNotifyEvent OnTimer;

private:
    void Restart();

    QTimer* timer_;  // owned by the form's window
    bool enabled_ = true;
    int interval_ = 1000;
};
