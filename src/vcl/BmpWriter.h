#pragma once
// Writing a bitmap's image as an uncompressed 24-bit BMP file.
#include "BitmapImage.h"

#include <string>

// The file appears complete or not at all, and an existing file whose mode forbids writing
// is left alone. Raises EFCreateError "Cannot create file <full name>" when the file cannot
// be created or replaced, EWriteError "Stream write error" when writing fails; either carries
// the system's cause.
void WriteBmpFile(const std::string& fileName, const TBitmap::Image& image);
