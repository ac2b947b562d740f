#pragma once
// Builds a form's components from its description inside the form's window.
#include <memory>
#include <vector>

#include "Forms.h"

class QMainWindow;

std::vector<std::unique_ptr<TComponent>>
BuildComponents(TForm& form, QMainWindow& window, const TFormDescription& description, const THandlerTable& handlers);
