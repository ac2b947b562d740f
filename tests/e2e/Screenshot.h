#pragma once
// What the screen showed at one moment, as red, green and blue bytes.
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

std::string ToString(const Rgb& colour);

struct Area {
    int left, top, width, height;
};

class Screenshot {
public:
    // From a binary portable pixmap (P6, 8 bits a sample) of the screen from left, top on.
    static Screenshot FromPpm(const std::string& ppm, int left = 0, int top = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    // In the screen's places; black outside what was shot.
    Rgb Pixel(int x, int y) const;
    // How many pixels of the area have exactly that colour.
    int Count(const Area& area, const Rgb& colour) const;
    // The first row, going down from top in column x, whose pixel has that colour; -1 when none.
    int FirstRowOf(const Rgb& colour, int x, int top) const;

private:
    int left_ = 0, top_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};
