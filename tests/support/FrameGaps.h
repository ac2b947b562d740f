#pragma once
// Whether a control's frame shows whole in a picture of it at some scale: near each of its four
// edges, every row or column of device pixels along the edge holds a pixel of the frame's line.
#include <algorithm>
#include <cmath>
#include <string>

// A frame's line: a neutral grey, darker than the panels around it and lighter than text. The
// selection's colour is not grey.
inline bool FrameShade(int red, int green, int blue)
{
    const int high = std::max({red, green, blue}), low = std::min({red, green, blue});
    return high - low <= 12 && low >= 100 && high <= 215;
}

// A control's place, in logical pixels.
struct LogicalBox {
    int left, top, width, height;
};

// Where logical pixels lie in the picture: logical x at originX + x * scale.
struct PictureScale {
    double originX, originY, scale;
};

namespace frame_gaps {

// The device pixels whose centres lie between two places in the picture.
inline int FirstCentreFrom(double place) { return static_cast<int>(std::ceil(place - 0.5)); }
inline int LastCentreTo(double place) { return static_cast<int>(std::floor(place - 0.5)); }

// Along one edge: for each device pixel along it, a frame pixel among those across the edge's
// logical line, give or take a device pixel. alongIsX: the edge runs across the picture.
template <class IsFrame>
std::string EdgeGaps(const char* name, double alongFrom, double alongTo, double lineAt, double lineEnd, bool alongIsX,
                     IsFrame isFrame)
{
    int gaps = 0, firstGap = 0, checked = 0;
    for (int along = FirstCentreFrom(alongFrom); along <= LastCentreTo(alongTo); ++along, ++checked) {
        bool found = false;
        for (int across = FirstCentreFrom(lineAt - 1); !found && across <= LastCentreTo(lineEnd + 1); ++across)
            found = alongIsX ? isFrame(along, across) : isFrame(across, along);
        if (!found && gaps++ == 0) firstGap = along;
    }
    if (gaps == 0) return "";
    return std::string(name) + ": " + std::to_string(gaps) + " of " + std::to_string(checked) + " lack it, first at " +
           (alongIsX ? "x " : "y ") + std::to_string(firstGap) + "; ";
}

}  // namespace frame_gaps

// The edges where the frame's line has gaps, with the first of them, or "" when it is whole.
// isFrame(x, y): whether the picture's pixel there is of the frame's line. The corners, which
// some styles round, are left out.
template <class IsFrame> std::string FrameGaps(const LogicalBox& box, const PictureScale& at, IsFrame isFrame)
{
    using frame_gaps::EdgeGaps;
    const auto x = [&](double logical) { return at.originX + logical * at.scale; };
    const auto y = [&](double logical) { return at.originY + logical * at.scale; };
    constexpr int kCorner = 3;
    const int right = box.left + box.width, bottom = box.top + box.height;
    return EdgeGaps("top", x(box.left + kCorner), x(right - kCorner), y(box.top), y(box.top + 1), true, isFrame) +
           EdgeGaps("bottom", x(box.left + kCorner), x(right - kCorner), y(bottom - 1), y(bottom), true, isFrame) +
           EdgeGaps("left", y(box.top + kCorner), y(bottom - kCorner), x(box.left), x(box.left + 1), false, isFrame) +
           EdgeGaps("right", y(box.top + kCorner), y(bottom - kCorner), x(right - 1), x(right), false, isFrame);
}
