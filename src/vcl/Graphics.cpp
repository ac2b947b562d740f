// TBitmap and its canvas: size, pixel format, rows and pixels. Files are read and written by
// BmpReader and BmpWriter.
#include "Graphics.h"

#include "DibLayout.h"

#include "BitmapImage.h"
#include "BmpReader.h"
#include "BmpWriter.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {

void CheckDimension(int size)
{
    if (size < 0 || size > kMaxBitmapDimension) throw EInvalidGraphic("Invalid bitmap size " + std::to_string(size));
}

// The Qt form in which a bitmap of a depth other than 24 bits keeps its pixels.
QImage::Format QtFormatOf(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit: return QImage::Format_Mono;
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: return QImage::Format_Indexed8;
    case TPixelFormat::pf15bit: return QImage::Format_RGB555;
    case TPixelFormat::pf16bit: return QImage::Format_RGB16;
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit: return QImage::Format_RGB32;
    case TPixelFormat::pf24bit: return QImage::Format_BGR888;
    case TPixelFormat::pfCustom: break;
    }
    throw EInvalidGraphic("Unsupported pixel format");
}

int PaletteSize(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit: return 2;
    case TPixelFormat::pf4bit: return 16;
    case TPixelFormat::pf8bit: return 256;
    default: return 0;
    }
}

// Grey steps from black to white: new palette pixels start black, and a 4-bit target gets
// a palette that Qt's colour reduction can map any picture onto.
QList<QRgb> GreyPalette(int size)
{
    QList<QRgb> palette;
    for (int i = 0; i < size; ++i) {
        const int level = size > 1 ? i * 255 / (size - 1) : 0;
        palette.append(qRgb(level, level, level));
    }
    return palette;
}

QImage BlankPicture(int width, int height, TPixelFormat format)
{
    QImage picture(width, height, QtFormatOf(format));
    if (const int colours = PaletteSize(format)) picture.setColorTable(GreyPalette(colours));
    picture.fill(0);
    return picture;
}

QImage ConvertPicture(const QImage& picture, TPixelFormat format)
{
    if (format == TPixelFormat::pf4bit) return picture.convertToFormat(QImage::Format_Indexed8, GreyPalette(16));
    return picture.convertToFormat(QtFormatOf(format));
}

void ResizeDib(TBitmap::Image& image, int width, int height)
{
    TBitmap::Image resized;
    resized.format = image.format;
    resized.width = width;
    resized.height = height;
    resized.dib = AllocateZeroedBlock(resized.DibSize());
    const int keptRows = std::min(height, image.height);
    const std::size_t keptBytes = static_cast<std::size_t>(std::min(width, image.width)) * 3;
    if (keptBytes > 0)
        for (int y = 0; y < keptRows; ++y) std::memcpy(resized.DibRow(y), image.DibRow(y), keptBytes);
    image = std::move(resized);
}

// Pixels beyond the old picture come out as 0: black, or palette entry 0.
void ResizePicture(TBitmap::Image& image, int width, int height)
{
    if (width == 0 || height == 0)
        image.picture = QImage();
    else if (image.picture.isNull())
        image.picture = BlankPicture(width, height, image.format);
    else
        image.picture = image.picture.copy(0, 0, width, height);
    image.width = width;
    image.height = height;
}

void Resize(TBitmap::Image& image, int width, int height)
{
    if (width == image.width && height == image.height) return;
    if (image.IsDib())
        ResizeDib(image, width, height);
    else
        ResizePicture(image, width, height);
}

}  // namespace

TBitmap::TBitmap() : image_(std::make_unique<Image>()), canvas_(*this) { }

TBitmap::~TBitmap() = default;

// The new image is complete before it replaces the old one, so a failed load changes nothing.
void TBitmap::LoadFromFile(const std::string& fileName) { *image_ = ReadBmpFile(fileName); }

void TBitmap::SaveToFile(const std::string& fileName) const { WriteBmpFile(fileName, *image_); }

void TBitmap::Assign(const TBitmap& source)
{
    if (&source == this) return;
    auto copy = std::make_unique<Image>();
    copy->format = source.image_->format;
    copy->width = source.image_->width;
    copy->height = source.image_->height;
    copy->picture = source.image_->picture;
    if (source.image_->dib) {
        copy->dib = AllocateBlock(copy->DibSize());
        std::memcpy(copy->dib.get(), source.image_->dib.get(), copy->DibSize());
    }
    image_ = std::move(copy);
}

int TBitmap::Width() const { return image_->width; }
int TBitmap::Height() const { return image_->height; }

void TBitmap::SetWidth(int width)
{
    CheckDimension(width);
    Resize(*image_, width, image_->height);
}

void TBitmap::SetHeight(int height)
{
    CheckDimension(height);
    Resize(*image_, image_->width, height);
}

bool TBitmap::Empty() const { return image_->width == 0 || image_->height == 0; }

TPixelFormat TBitmap::PixelFormat() const { return image_->format; }

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    Image& image = *image_;
    if (format == image.format) return;
    QtFormatOf(format);  // refuses a format that no image can take, before anything changes
    if (!Empty()) {
        if (format == TPixelFormat::pf24bit) {
            FillDibFromPicture(image, image.picture);
            image.picture = QImage();
        } else {
            image.picture = ConvertPicture(image.IsDib() ? PictureFromDib(image) : image.picture, format);
            image.dib.reset();
        }
    }
    image.format = format;
}

std::uint8_t* TBitmap::ScanLine(int row) { return const_cast<std::uint8_t*>(std::as_const(*this).ScanLine(row)); }

const std::uint8_t* TBitmap::ScanLine(int row) const
{
    if (!image_->IsDib()) throw EInvalidGraphic("Scan lines are only kept for 24-bit bitmaps");
    if (row < 0 || row >= image_->height) throw EInvalidGraphic("Scan line index out of range");
    return image_->DibRow(row);
}

std::size_t TBitmap::RowStride(int width) { return dib::RowStride(width); }

TCanvas* TBitmap::Canvas() { return &canvas_; }

// The pixel memory is all this bitmap holds for drawing, so there is nothing to give up
// here; FreeImage and ReleaseHandle drop the image itself.
void TBitmap::Dormant() { }

void TBitmap::FreeImage()
{
    auto empty = std::make_unique<Image>();
    empty->format = image_->format;
    image_ = std::move(empty);
}

void TBitmap::ReleaseHandle() { FreeImage(); }

TColor TCanvas::Pixels(int x, int y) const
{
    const TBitmap::Image& image = *bitmap_.image();
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return clInvalidColour;
    if (image.IsDib()) {
        const std::uint8_t* pixel = image.DibRow(y) + static_cast<std::size_t>(x) * 3;
        return static_cast<TColor>(pixel[2]) | static_cast<TColor>(pixel[1]) << 8 | static_cast<TColor>(pixel[0]) << 16;
    }
    const QRgb colour = image.picture.pixel(x, y);
    return static_cast<TColor>(qRed(colour)) | static_cast<TColor>(qGreen(colour)) << 8 |
           static_cast<TColor>(qBlue(colour)) << 16;
}
