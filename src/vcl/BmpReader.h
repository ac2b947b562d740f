#pragma once
// Reading BMP files into a bitmap's image.
#include "BitmapImage.h"

#include <string>

// The image of a BMP file, at the file's own depth (24-bit files in the block form). A file
// that cannot be read raises EFOpenError, a file that is no valid BMP EInvalidGraphic; both
// messages name the file and the fault.
TBitmap::Image ReadBmpFile(const std::string& fileName);
