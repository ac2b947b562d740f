#pragma once
// The horizontal track bar.
#include <string>

#include "Controls.h"
#include "Events.h"

class QSlider;

class TTrackBar : public TControl {
public:
    TTrackBar(std::string name, QWidget* parent);
    int Min() const;
    int Max() const;
    int Position() const;
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    // A tick every `frequency` positions, drawn below the bar.
    void SetFrequency(int frequency);
    void SetThumbLength(int pixels);
    TNotifyEvent OnChange;

private:
    QSlider* slider_;
};
