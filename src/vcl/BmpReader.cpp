// BMP files in. The common case, an uncompressed bottom-up 24-bit file, is already laid out
// like the bitmap's memory and is read as one block. Every other variant goes to Qt's reader,
// but only after the headers have been checked against the file's real size here: Qt trusts
// the header's dimensions when it allocates, so nothing reaches it that the file cannot fill.
#include "BmpReader.h"

#include "BmpFormat.h"
#include "FileNames.h"
#include "SysUtils.h"
#include "UniqueFd.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Qt's BMP reader refuses pictures with more pixels than this.
constexpr std::uint64_t kQtPixelLimit = 16384ull * 16384ull;
// The longest run one two-byte RLE code can paint.
constexpr std::uint64_t kLongestRlePixels = 255;

// The header fields as ParseHeaders leaves them. Width and height are 64-bit so that negating the
// lowest 32-bit height cannot overflow, and out-of-range values reach CheckDimensions unchanged. A
// 12-byte core header has no fields for compression, image size or colours used, so those keep the
// defaults here.
struct BmpLayout {
    std::uint32_t declaredFileSize = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, whichever way they are stored
    bool topDown = false;
    unsigned planes = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = bmp::kRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;

    bool Compressed() const { return compression == bmp::kRle8 || compression == bmp::kRle4; }
    // Only a file that passes this test may be read straight into the bitmap's memory. A 24-bit
    // file stored top row first, or one with a core or OS/2 header, goes through Qt and is turned
    // into the block form afterwards.
    bool IsBlockDib() const
    {
        return bitCount == 24 && compression == bmp::kRgb && !topDown &&
               (headerSize == bmp::kInfoHeaderSize || headerSize == bmp::kV4HeaderSize ||
                headerSize == bmp::kV5HeaderSize);
    }
};

// Reads one file in a fixed order: the constructor opens it and takes its size, then Read parses
// the headers, checks them against that size, and only then allocates memory for pixels. Each step
// relies on the checks before it, so a new step that uses a header value belongs after CheckFits.
class BmpFileReader {
public:
    explicit BmpFileReader(const std::string& fileName) : fileName_(fileName) { Open(); }

    TBitmap::Image Read()
    {
        std::array<std::uint8_t, bmp::kLargestHeaders> head{};
        // A file shorter than the largest headers is read only as far as it goes; asking for more
        // would end in ReadAt's message about a file that ended early. An empty file reads nothing
        // and fails the signature test.
        const std::size_t headBytes = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize_, head.size()));
        ReadAt(head.data(), headBytes, 0);
        const BmpLayout layout = ParseHeaders(head.data(), headBytes);
        const std::uint64_t dataEnd = CheckFits(layout);
        return layout.IsBlockDib() ? ReadBlock(layout) : ReadThroughQt(layout, dataEnd);
    }

private:
    [[noreturn]] void Reject(const std::string& fault) const
    {
        throw EInvalidGraphic("\"" + ShownPath(fileName_) + "\" is not a valid bitmap: " + fault);
    }

    // The error number comes in as an argument, so it is taken before the message is built; the
    // string work here could change errno. The first argument is the verb of the message, as in
    // "Cannot open file".
    [[noreturn]] void FailToRead(const std::string& what, int error) const
    {
        throw EFOpenError("Cannot " + what + " file \"" + ShownPath(fileName_) + "\": " + std::strerror(error));
    }

    void Open()
    {
        fd_ = UniqueFd(::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd_.valid()) FailToRead("open", errno);
        struct stat status { };
        if (::fstat(fd_.get(), &status) != 0) FailToRead("open", errno);
        // Every later check compares against st_size, which gives the length of the contents only
        // for a regular file, so directories, pipes and devices are turned away here.
        if (!S_ISREG(status.st_mode)) FailToRead("open", S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        fileSize_ = static_cast<std::uint64_t>(status.st_size);
    }

    // Fills exactly count bytes or throws, so callers never see a partly filled buffer. The offset
    // is passed with each call, so reads do not depend on a file position and may come in any
    // order.
    void ReadAt(std::uint8_t* into, std::size_t count, std::uint64_t offset) const
    {
        while (count > 0) {
            const ssize_t got = ::pread(fd_.get(), into, count, static_cast<off_t>(offset));
            // A signal may interrupt the call before it has read anything; the same range is then
            // simply asked for again.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) FailToRead("read", errno);
            // Callers ask only for ranges inside the size taken in Open, so reaching the end here
            // means that the file has become shorter since.
            if (got == 0) Reject("the file ended while it was being read");
            into += got;
            offset += static_cast<std::uint64_t>(got);
            count -= static_cast<std::size_t>(got);
        }
    }

    BmpLayout ParseHeaders(const std::uint8_t* head, std::size_t available) const
    {
        if (available < 2 || head[0] != 'B' || head[1] != 'M') Reject("not a BMP file (no \"BM\" signature)");
        // The four bytes after the file header hold the size of the next header, which has to be
        // known before the rest can be checked.
        if (available < bmp::kFileHeaderSize + 4) Reject("truncated file header");
        BmpLayout layout;
        layout.declaredFileSize = bmp::GetU32(head + 2);
        layout.dataOffset = bmp::GetU32(head + 10);
        layout.headerSize = bmp::GetU32(head + 14);
        switch (layout.headerSize) {
        case bmp::kCoreHeaderSize:
        case bmp::kInfoHeaderSize:
        case bmp::kOs2HeaderSize:
        case bmp::kV4HeaderSize:
        case bmp::kV5HeaderSize: break;
        default: Reject("unsupported header size " + std::to_string(layout.headerSize));
        }
        // From here on every fixed offset below is inside the bytes read: the last field used ends
        // 36 bytes into the header, and the shortest header of that branch has 40.
        if (available < bmp::kFileHeaderSize + layout.headerSize) Reject("truncated bitmap header");
        const std::uint8_t* info = head + bmp::kFileHeaderSize;
        if (layout.headerSize == bmp::kCoreHeaderSize) {
            // Core headers store both dimensions as unsigned 16-bit numbers, so such a file cannot
            // be top-down.
            layout.width = bmp::GetU16(info + 4);
            layout.height = bmp::GetU16(info + 6);
            layout.planes = bmp::GetU16(info + 8);
            layout.bitCount = bmp::GetU16(info + 10);
        } else {
            // The cast to a signed 32-bit number comes before the widening; without it a width of
            // -1 would arrive as 4294967295 and be reported as too large instead of negative.
            layout.width = static_cast<std::int32_t>(bmp::GetU32(info + 4));
            const std::int64_t height = static_cast<std::int32_t>(bmp::GetU32(info + 8));
            layout.topDown = height < 0;
            // A negative height marks rows stored top first: -480 becomes 480 rows with topDown
            // set.
            layout.height = layout.topDown ? -height : height;
            layout.planes = bmp::GetU16(info + 12);
            layout.bitCount = bmp::GetU16(info + 14);
            layout.compression = bmp::GetU32(info + 16);
            layout.imageSize = bmp::GetU32(info + 20);
            layout.coloursUsed = bmp::GetU32(info + 32);
        }
        CheckDimensions(layout);
        CheckEncoding(layout);
        return layout;
    }

    // After this both dimensions lie between 1 and kMaxBitmapDimension, which the later casts to
    // int and to unsigned 64-bit numbers rely on.
    void CheckDimensions(const BmpLayout& layout) const
    {
        if (layout.width == 0) Reject("width 0");
        if (layout.width < 0) Reject("negative width " + std::to_string(layout.width));
        if (layout.width > kMaxBitmapDimension)
            Reject("width " + std::to_string(layout.width) + " beyond " + std::to_string(kMaxBitmapDimension));
        if (layout.height == 0) Reject("height 0");
        if (layout.height > kMaxBitmapDimension)
            Reject("height " + std::to_string(layout.height) + " beyond " + std::to_string(kMaxBitmapDimension));
        if (layout.topDown && layout.Compressed()) Reject("negative height with RLE compression");
    }

    void CheckEncoding(const BmpLayout& layout) const
    {
        if (layout.planes != 1) Reject(std::to_string(layout.planes) + " planes instead of 1");
        const unsigned bits = layout.bitCount;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            Reject("unsupported bit count " + std::to_string(bits));
        const std::uint32_t compression = layout.compression;
        // Each compression goes only with the depths it is defined for; 24-bit files, for
        // instance, must be uncompressed.
        const bool fits = compression == bmp::kRgb || (compression == bmp::kRle8 && bits == 8) ||
                          (compression == bmp::kRle4 && bits == 4) ||
                          (compression == bmp::kBitFields && (bits == 16 || bits == 32));
        if (!fits)
            Reject("compression " + std::to_string(compression) + " with " + std::to_string(bits) + " bits per pixel");
        // An 8-bit file may give at most 256 colours, a 4-bit file 16. This also keeps the table
        // size worked out in ColourTableEnd small.
        if (bits <= 8 && ColourCount(layout) > (std::uint64_t{1} << bits))
            Reject(std::to_string(ColourCount(layout)) + " colours for " + std::to_string(bits) + " bits per pixel");
    }

    // Checks every size and offset the headers claim against the file; returns the end of the
    // pixel data, which is as far as the file needs reading.
    std::uint64_t CheckFits(const BmpLayout& layout) const
    {
        // Only a declared size larger than the file is a fault. A smaller one, zero included,
        // passes, and so do extra bytes after the pixels.
        if (layout.declaredFileSize > fileSize_)
            Reject("truncated: the header gives " + std::to_string(layout.declaredFileSize) + " bytes, the file has " +
                   std::to_string(fileSize_));
        const std::uint64_t tableEnd = ColourTableEnd(layout);
        if (tableEnd > fileSize_) Reject("truncated colour table");
        if (layout.dataOffset < tableEnd)
            Reject("pixel data offset " + std::to_string(layout.dataOffset) + " lies inside the headers");
        if (layout.dataOffset > fileSize_)
            Reject("pixel data offset " + std::to_string(layout.dataOffset) + " lies beyond the end of the file");
        // The offset has just been found to be no larger than the file, so this unsigned
        // subtraction cannot wrap around.
        const std::uint64_t present = fileSize_ - layout.dataOffset;
        if (layout.imageSize > present)
            Reject("the header gives " + std::to_string(layout.imageSize) + " bytes of pixel data, the file holds " +
                   std::to_string(present));
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height);
        const std::uint64_t dataEnd = layout.dataOffset + PixelDataSize(layout, pixels, present);
        // The limit is Qt's, so a block file is exempt: 20000 by 20000 pixels is accepted as a
        // plain bottom-up 24-bit file and rejected in any other form.
        if (!layout.IsBlockDib() && pixels > kQtPixelLimit)
            Reject(std::to_string(pixels) + " pixels are more than this reader takes");
        return dataEnd;
    }

    // Bytes of pixel data the image needs, checked against the bytes present after the offset.
    // Compressed data has no fixed size, so its pixel count is bounded by the most that its
    // bytes could paint instead.
    std::uint64_t PixelDataSize(const BmpLayout& layout, std::uint64_t pixels, std::uint64_t present) const
    {
        if (layout.Compressed()) {
            const std::uint64_t data = layout.imageSize != 0 ? layout.imageSize : present;
            // Two bytes paint at most 255 pixels, so 1000 bytes of data allow 500 * 255 = 127500
            // pixels; a header claiming more is rejected before an image of that size is
            // allocated.
            if (pixels > data / 2 * kLongestRlePixels)
                Reject(std::to_string(pixels) + " pixels cannot come from " + std::to_string(data) +
                       " bytes of RLE data");
            return data;
        }
        const std::uint64_t needed = bmp::RowBytes(static_cast<std::uint64_t>(layout.width), layout.bitCount) *
                                     static_cast<std::uint64_t>(layout.height);
        if (needed > present)
            Reject("truncated pixel data: " + std::to_string(needed) + " bytes needed, " + std::to_string(present) +
                   " present");
        return needed;
    }

    // The first offset at which pixel data may start. For a 40-byte header with 8 bits per pixel
    // and no colour count, that is 14 + 40 + 256 * 4 = 1078. Bit field masks follow a 40-byte
    // header as 12 extra bytes, while the V4 and V5 headers contain them.
    static std::uint64_t ColourTableEnd(const BmpLayout& layout)
    {
        std::uint64_t end = bmp::kFileHeaderSize + layout.headerSize;
        if (layout.headerSize == bmp::kInfoHeaderSize && layout.compression == bmp::kBitFields) end += 12;  // masks
        if (layout.bitCount <= 8) {
            const std::uint64_t entryBytes = layout.headerSize == bmp::kCoreHeaderSize ? 3 : 4;
            end += ColourCount(layout) * entryBytes;
        }
        return end;
    }

    // Zero colours used stands for the full table, 2 to the power of the bit count. Meaningful
    // only up to 8 bits per pixel; both callers test that first.
    static std::uint64_t ColourCount(const BmpLayout& layout)
    {
        return layout.coloursUsed != 0 ? layout.coloursUsed : std::uint64_t{1} << layout.bitCount;
    }

    // The block is allocated uncleared, which is sound because ReadAt either fills all of it or
    // throws, and then the image is discarded.
    TBitmap::Image ReadBlock(const BmpLayout& layout) const
    {
        TBitmap::Image image;
        image.format = TPixelFormat::pf24bit;
        image.width = static_cast<int>(layout.width);
        image.height = static_cast<int>(layout.height);
        image.dib = AllocateBlock(image.DibSize());
        ReadAt(image.dib.get(), image.DibSize(), layout.dataOffset);
        return image;
    }

    TBitmap::Image ReadThroughQt(const BmpLayout& layout, std::uint64_t dataEnd) const
    {
        // Holds the file from its first byte, headers included, up to the end of the pixel data.
        // CheckFits keeps dataEnd within the file, so the file's real size bounds this allocation.
        QByteArray bytes(static_cast<qsizetype>(dataEnd), Qt::Uninitialized);
        ReadAt(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(dataEnd), 0);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "bmp");
        reader.setAllocationLimit(0);  // the sizes have been checked against the file above

        const QSize size(static_cast<int>(layout.width), static_cast<int>(layout.height));
        QImage picture;
        if (layout.Compressed()) {
            // RLE may skip pixels; Qt paints into an image of the right size and format that it
            // is given, so skipped pixels stay palette entry 0 instead of whatever memory held.
            picture = QImage(size, QImage::Format_Indexed8);
            picture.fill(0);
        }
        if (!reader.read(&picture)) Reject("cannot be decoded (" + reader.errorString().toStdString() + ")");
        // The image takes its width and height from the header, so a picture of another size would
        // leave them disagreeing with its pixels.
        if (picture.size() != size) Reject("decoded to a size other than its header gives");

        if (layout.bitCount <= 8) CompletePalette(picture, layout.bitCount);

        TBitmap::Image image;
        image.format = FormatOfBitCount(layout.bitCount);
        image.width = size.width();
        image.height = size.height();
        // True for the 24-bit files that IsBlockDib turned down. Width and height are set before
        // this because the block's size and row addresses are computed from them.
        if (image.IsDib())
            FillDibFromPicture(image, picture);
        else
            image.picture = std::move(picture);
        return image;
    }

    // A palette may be shorter than its pixels' indices reach. Qt reads such a pixel as
    // transparent in one place and as black or white in another, so the inspector and the
    // screen would disagree; with the table filled up with black every reading agrees.
    static void CompletePalette(QImage& picture, unsigned bits)
    {
        // If Qt returns 3 colours for a 4-bit picture, the table grows to 16 entries, with 3 to 15
        // opaque black. A table that is already full is left alone.
        const qsizetype entries = qsizetype{1} << bits;
        QList<QRgb> table = picture.colorTable();
        if (table.size() >= entries) return;
        table.resize(entries, qRgb(0, 0, 0));
        picture.setColorTable(table);
    }

    static TPixelFormat FormatOfBitCount(unsigned bits)
    {
        switch (bits) {
        case 1: return TPixelFormat::pf1bit;
        case 4: return TPixelFormat::pf4bit;
        case 8: return TPixelFormat::pf8bit;
        case 16: return TPixelFormat::pf16bit;
        case 24: return TPixelFormat::pf24bit;
        // Only 32 arrives here, since CheckEncoding lets no other depth through.
        default: return TPixelFormat::pf32bit;
        }
    }

    // A reference, not a copy: the caller's string has to outlive the reader. ReadBmpFile keeps to
    // this by using the reader within a single expression.
    const std::string& fileName_;
    UniqueFd fd_;
    std::uint64_t fileSize_ = 0;
};

}  // namespace

TBitmap::Image ReadBmpFile(const std::string& fileName) { return BmpFileReader(fileName).Read(); }
