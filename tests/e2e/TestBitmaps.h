#pragma once
// Uncompressed 24-bit BMP files painted by a function of the pixel's place.
#include <functional>
#include <string>

#include "Screenshot.h"

void WriteBmp(const std::string& path, int width, int height, const std::function<Rgb(int x, int y)>& colourAt);
