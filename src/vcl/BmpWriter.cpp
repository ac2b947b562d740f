// A bitmap's image to a BMP file: 24-bit memory goes to the file as it is, any other depth is
// converted to it first. The framework's exceptions carry the texts the window has always shown.
#include "BmpWriter.h"

#include "BmpFile.h"
#include "FileNames.h"
#include "SysUtils.h"

#include <system_error>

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
    const Expected<void> written = dib::WriteBmpFile(fileName, source->width, source->height, source->dib.get());
    if (written) return;
    const VideoFault& fault = written.error();
    const std::error_code cause(fault.systemError, std::system_category());
    if (fault.kind == VideoFault::Kind::CannotWriteFile) throw EWriteError("Stream write error", cause);
    throw EFCreateError("Cannot create file " + ShownPath(fault.path), cause);
}
