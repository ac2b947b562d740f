#pragma once
// Group boxes, labels and push buttons.
#include <string>

#include "Controls.h"
#include "Events.h"

class QGroupBox;
class QLabel;
class QPushButton;

class TGroupBox : public TControl {
public:
    TGroupBox(std::string name, QWidget* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Qt paints every widget through an off-screen buffer already; the flag is kept for callers.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
    // Drawn with a plain line in place of the etched frame.
    void SetFlat(bool flat);

private:
    QGroupBox* box_;
    bool doubleBuffered_ = false;
};

class TLabel : public TGraphicControl {
public:
    TLabel(std::string name, QWidget* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);

private:
    QLabel* label_;
};

class TButton : public TControl {
public:
    TButton(std::string name, QWidget* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TNotifyEvent OnClick;

private:
    QPushButton* button_;
};
