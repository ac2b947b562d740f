#pragma once
// Event slots of the controls. The form binds each to its handler by name; every call goes
// through TApplication::HandleEvent, which shows what escapes in the standard exception box.
#include <functional>

#include "Classes.h"

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
