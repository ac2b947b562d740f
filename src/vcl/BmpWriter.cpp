// A bitmap's image to a BMP file: 24-bit memory goes to the file as it is, any other depth is
// converted to it first. The framework's exceptions carry the texts the window has always shown.
#include "BmpWriter.h"

#include "BmpFile.h"
#include "FileNames.h"
#include "SysUtils.h"

void WriteBmpFile(const std::string& fileName, const TBitmap::Image& image)
{
    const TBitmap::Image* source = &image;
    TBitmap::Image converted;
    if (!image.IsDib() && !image.picture.isNull()) {
        converted.width = image.width;
        converted.height = image.height;
        FillDibFromPicture(converted, image.picture);
        source = &converted;
    }
    try {
        dib::WriteBmpFile(fileName, source->width, source->height, source->dib.get());
    } catch (const dib::BmpFileError& error) {
        if (error.stage() == dib::BmpFileError::Stage::Write) throw EWriteError("Stream write error", error.code());
        throw EFCreateError("Cannot create file " + ShownPath(error.path()), error.code());
    }
}
