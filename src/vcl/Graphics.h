#pragma once
// Bitmaps. A 24-bit bitmap keeps device-independent memory: the bottom row first, three bytes
// a pixel in the order blue, green, red, each row filled to a multiple of four bytes; exactly
// the pixel block of an uncompressed 24-bit BMP file, so loading, saving and copying a frame
// are block moves. Other BMP variants keep their own depth until converted to pf24bit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23.
using TColor = std::uint32_t;
constexpr TColor clInvalidColour = 0xFFFFFFFF;  // a pixel read outside a bitmap

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TBitmap;

class TCanvas {
public:
    explicit TCanvas(const TBitmap& bitmap) : bitmap_(bitmap) { }
    // Colour of pixel (x, y), (0, 0) the top-left; clInvalidColour outside the bitmap.
    TColor Pixels(int x, int y) const;

private:
    const TBitmap& bitmap_;
};

class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Reads a BMP file; the image keeps the file's own depth. A file that cannot be read or is
    // no valid BMP raises an exception naming the file and the fault, and leaves this bitmap as it was.
    void LoadFromFile(const std::string& fileName);
    // Writes an uncompressed BMP. The file appears complete or not at all: it is written beside
    // its final name and moved into place. A file that may not be written is not replaced.
    // Raises EFCreateError "Cannot create file <name>" or EWriteError "Stream write error".
    void SaveToFile(const std::string& fileName) const;

    // This bitmap becomes its own copy of source: size, pixel format and pixels.
    void Assign(const TBitmap& source);

    int Width() const;
    int Height() const;
    // Resizing keeps the pixel format; new pixels are black.
    void SetWidth(int width);
    void SetHeight(int height);
    bool Empty() const;

    TPixelFormat PixelFormat() const;
    // pf24bit converts the image to device-independent 24-bit memory and keeps its picture.
    void SetPixelFormat(TPixelFormat format);

    // Row y of a 24-bit bitmap (row 0 the top row). Rows lie bottom-up, so the bottom row's
    // address is the start of the whole pixel block.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;
    // Bytes in one 24-bit row: width * 3 rounded up to a multiple of 4.
    static std::size_t RowStride(int width);

    TCanvas* Canvas();

    // Together these give up the image, its pixel memory and anything held for drawing it.
    void Dormant();
    void FreeImage();
    void ReleaseHandle();

    struct Image;  // the layer's own view of the pixels, for drawing
    const Image* image() const { return image_.get(); }

private:
    std::unique_ptr<Image> image_;
    TCanvas canvas_;
};
