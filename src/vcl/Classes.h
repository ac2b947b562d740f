#pragma once
// The root of the layer's objects: everything a form owns is a TComponent with a name.
#include <string>

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(std::string name) : name_(std::move(name)) { }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// State of the mouse buttons and shift keys at a mouse event.
struct TShiftState {
    bool shift = false, ctrl = false, alt = false;
    bool left = false, right = false, middle = false;
};
