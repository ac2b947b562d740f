/*
 * Keeps a shot of the screen as rows of three-byte pixels and answers questions about its colours.
 * FromPpm checks the header and copies the samples; Pixel turns screen places into places in the
 * shot, and Count and FirstRowOf read through it, so they take screen places too.
 */
#include "Screenshot.h"

#include <sstream>
#include <stdexcept>

std::string ToString(const Rgb& colour)
{
    return std::string("(")
        .append(std::to_string(colour.red))
        .append(", ")
        .append(std::to_string(colour.green))
        .append(", ")
        .append(std::to_string(colour.blue))
        .append(")");
}

Screenshot Screenshot::FromPpm(const std::string& ppm, int left, int top)
{
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    Screenshot shot;
    shot.left_ = left;
    shot.top_ = top;
    in >> magic >> shot.width_ >> shot.height_ >> maximum;
    // Exactly one, since a first sample may itself have the value of a blank; tellg then gives
    // where the samples start.
    in.get();  // the one blank before the samples
    if (!in || magic != "P6" || maximum != 255 || shot.width_ <= 0 || shot.height_ <= 0)
        throw std::runtime_error("not an 8-bit binary pixmap");
    const std::size_t size = static_cast<std::size_t>(shot.width_) * static_cast<std::size_t>(shot.height_) * 3;
    const auto start = static_cast<std::size_t>(in.tellg());
    if (ppm.size() < start + size) throw std::runtime_error("pixmap cut short");
    shot.pixels_.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start),
                        ppm.begin() + static_cast<std::ptrdiff_t>(start + size));
    return shot;
}

Rgb Screenshot::Pixel(int x, int y) const
{
    x -= left_;
    y -= top_;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // In a shot 100 wide, column 2 of row 1 starts at byte (1 * 100 + 2) * 3 = 306.
    const std::uint8_t* p =
        &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

// Parts of the area outside the shot read as black, so they count when colour is black.
int Screenshot::Count(const Area& area, const Rgb& colour) const
{
    int count = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x) count += Pixel(x, y) == colour;
    return count;
}

int Screenshot::FirstRowOf(const Rgb& colour, int x, int top) const
{
    for (int y = top; y < top_ + height_; ++y)
        if (Pixel(x, y) == colour) return y;
    return -1;
}
