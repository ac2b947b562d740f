/*
 * Turns the ends of a range, typed as frame numbers or times, into frame positions of one video,
 * and positions back into times and words. ParseFramePoint works on text alone, before a video is
 * open; ChooseFrames later applies the result to that video's timeline. Users count frames from 1,
 * positions count from 0, and times are whole nanoseconds from the first frame. PositionFinder
 * decides whether a time is converted by the frame rate or looked up among the frames' own times,
 * and both ChooseFrames and TimeChoosing go through it, so a time given out and a time typed in
 * are read alike.
 */
#include "FrameChoice.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

#include "FrameNames.h"

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// Far beyond any video; keeps the sums below within 64 bits.
constexpr std::int64_t kLongestNumber = 1'000'000'000'000;

std::optional<std::int64_t> WholeNumber(const std::string& digits)
{
    // kLongestNumber has 13 digits, so whatever passes here fits in 64 bits before it is compared
    // with that limit.
    if (digits.empty() || digits.size() > 13) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first character it cannot use, so "12a" is caught only by
    // comparing end with the end of the text.
    if (error != std::errc() || end != digits.data() + digits.size() || value > kLongestNumber) return std::nullopt;
    return value;
}

// "30" or "30.5": seconds with up to nine decimals.
std::optional<std::int64_t> Seconds(const std::string& text)
{
    // Without a point, find gives npos and substr then takes the whole text.
    const std::size_t point = text.find('.');
    const auto whole = WholeNumber(text.substr(0, point));
    if (!whole) return std::nullopt;
    std::int64_t fraction = 0;
    if (point != std::string::npos) {
        std::string decimals = text.substr(point + 1);
        // A point needs decimals after it, and the padding below needs at most nine, or its length
        // would wrap round.
        if (decimals.empty() || decimals.size() > 9) return std::nullopt;
        // Padding to nine digits makes the decimals a count of nanoseconds: "30.5" gives
        // 500000000, so 30500000000 in all.
        const auto value = WholeNumber(decimals + std::string(9 - decimals.size(), '0'));
        if (!value) return std::nullopt;
        fraction = *value;
    }
    return *whole * kNanosecondsPerSecond + fraction;
}

// Empty parts are kept, so ":30" gives "" and "30", and WholeNumber then refuses the first. There
// is at least one part, even for empty text.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// "1:30" or "00:01:30.5": minutes and seconds under 60 each but the first, a fraction only last.
std::optional<std::int64_t> ClockTime(const std::string& text)
{
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    const auto seconds = Seconds(parts.back());
    if (!seconds || *seconds >= 60 * kNanosecondsPerSecond) return std::nullopt;
    std::int64_t total = *seconds;
    std::int64_t unit = 60 * kNanosecondsPerSecond;
    // Goes leftwards from the part before the seconds, with the unit growing from a minute to an
    // hour. For "1:30", 30 s plus 1 × 60 s makes 90000000000.
    for (std::size_t i = parts.size() - 1; i-- > 0;) {
        const auto value = WholeNumber(parts[i]);
        if (!value || (i > 0 && *value >= 60) || *value > kLongestNumber / unit) return std::nullopt;
        total += *value * unit;
        unit *= 60;
    }
    return total;
}

// "90s", "90.5s", "90.5" (a whole number alone is a frame's), "1:30".
std::optional<std::int64_t> Nanoseconds(const std::string& text)
{
    // Tested before the colon, so "1:30s" goes to Seconds and is refused: the s belongs to plain
    // seconds.
    if (text.ends_with('s')) return Seconds(text.substr(0, text.size() - 1));
    if (text.find(':') == std::string::npos) return Seconds(text);
    return ClockTime(text);
}

// The position of the frame on view at that time: the time in frames, rounded down.
std::int64_t PositionAt(std::int64_t nanoseconds, std::uint32_t rate, std::uint32_t scale)
{
    // Nanoseconds times a 32-bit rate can pass 64 bits, hence the wider type. At 30000/1001 frames
    // a second, 90 s is 2697.3 frames, so position 2697, which is frame 2698. The cap keeps the
    // result within 64 bits.
    const auto frames = static_cast<unsigned __int128>(nanoseconds) * rate /
                        (static_cast<unsigned __int128>(scale) * kNanosecondsPerSecond);
    return static_cast<std::int64_t>(std::min<unsigned __int128>(frames, kLongestNumber));
}

using PositionAtTime = std::function<std::int64_t(std::int64_t nanoseconds)>;

std::int64_t PositionOf(const FramePoint& point, const PositionAtTime& positionAt)
{
    return point.number ? *point.number - 1 : positionAt(point.nanoseconds);
}

std::string Ordinal(int n)
{
    // 11, 12 and 13 take "th" in every hundred, so 111 gives "111th" but 121 gives "121st".
    const int lastTwo = n % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// The last frame whose time is at or before the time asked for; the first frame's time is 0.
// From the end on, no frame is on view: the position past the last.
std::int64_t PositionAt(std::int64_t nanoseconds, const FrameTimeline& timeline)
{
    const std::vector<std::int64_t>& times = timeline.times;
    // The position past the last makes ChooseFramesBy refuse it for --from and cut it to the last
    // frame for --to.
    if (nanoseconds >= timeline.endTime) return static_cast<std::int64_t>(times.size());
    // The search needs times in ascending order. With times of 0, 40 and 100 ms, 70 ms finds the
    // third, and one back is position 1. Of frames with equal times the last is taken.
    const auto after = std::upper_bound(times.begin(), times.end(), nanoseconds);
    return std::max<std::int64_t>(after - times.begin() - 1, 0);
}

// The frame on view at a time, as --from and --to find it.
PositionAtTime PositionFinder(const FrameTimeline& timeline)
{
    // Both functions hold the timeline by reference, so it must outlive them.
    if (timeline.SteadyRate())
        return [&timeline](std::int64_t nanoseconds) { return PositionAt(nanoseconds, timeline.rate, timeline.scale); };
    return [&timeline](std::int64_t nanoseconds) { return PositionAt(nanoseconds, timeline); };
}

// The first nanosecond at which the frame at position is on view.
std::int64_t OnViewFrom(int position, const FrameTimeline& timeline)
{
    if (!timeline.SteadyRate()) return timeline.times[static_cast<std::size_t>(position)];
    const unsigned __int128 scaled = static_cast<unsigned __int128>(position) * timeline.scale * kNanosecondsPerSecond;
    // Rounds up, as PositionAt rounds down. At 30000/1001, position 1 begins at 33366666.67 ns;
    // 33366666 would still find position 0, while 33366667 finds 1.
    return static_cast<std::int64_t>((scaled + timeline.rate - 1) / timeline.rate);
}

// Seconds with so many decimals, from nanoseconds that have no more.
std::string SecondsText(std::int64_t nanoseconds, int decimals)
{
    std::string fraction = std::to_string(nanoseconds % kNanosecondsPerSecond);
    // The remainder loses its leading zeros as a number: 5 ms is "5000000" and has to become
    // "005000000" before it is cut.
    fraction.insert(0, 9 - fraction.size(), '0');
    return std::to_string(nanoseconds / kNanosecondsPerSecond) + "." +
           fraction.substr(0, static_cast<std::size_t>(decimals));
}

ChoiceForVideo ChooseFramesBy(const FrameChoice& choice, int frameCount, const PositionAtTime& positionAt)
{
    ChoiceForVideo result;
    result.frames.every = choice.every;
    result.frames.last = frameCount - 1;
    if (!choice.Given()) return result;
    const std::string frames = std::to_string(frameCount) + (frameCount == 1 ? " frame" : " frames");
    const std::int64_t first = choice.from ? PositionOf(*choice.from, positionAt) : 0;
    const std::int64_t last = choice.to ? PositionOf(*choice.to, positionAt) : frameCount - 1;
    // Without --from, first is 0, which lies within any video that has a frame, so the message can
    // quote --from.
    if (first >= frameCount) {
        result.error = "--from " + choice.from->text + " lies past the end: the video has " + frames;
    } else if (last < first) {
        // Without --to, last is the final frame and cannot come before first, so --to was given.
        // This catches the mixed pairs: at 25 frames a second, --from 100 --to 2s sets position 99
        // against 50.
        result.error = "--to " + choice.to->text + " (frame " + std::to_string(last + 1) + ") comes before --from " +
                       (choice.from ? choice.from->text : "") + " (frame " + std::to_string(first + 1) + ")";
    } else {
        result.frames.first = static_cast<int>(first);
        // A --to past the end is no error: frame 5000 of a 3000-frame video becomes position 2999.
        // Both values are now below frameCount, so they fit an int.
        result.frames.last = static_cast<int>(std::min<std::int64_t>(last, frameCount - 1));
    }
    return result;
}

}  // namespace

std::optional<FramePoint> ParseFramePoint(const std::string& text)
{
    FramePoint point;
    point.text = text;
    // Tried before any time, so "90" is frame 90, while "90s" and "90.0" are times. Frame 0 is
    // refused, not read as a time.
    if (const auto number = WholeNumber(text)) {
        if (*number < 1) return std::nullopt;
        point.number = number;
        return point;
    }
    const auto nanoseconds = Nanoseconds(text);
    if (!nanoseconds) return std::nullopt;
    point.nanoseconds = *nanoseconds;
    return point;
}

ChoiceForVideo ChooseFrames(const FrameChoice& choice, const FrameTimeline& timeline)
{
    // The search by time relies on ascending times, so a choice by time is turned down when they
    // go back. Frame numbers need no search and still work.
    if (!timeline.SteadyRate() && timeline.timeGoesBackAt && choice.ByTime()) {
        ChoiceForVideo refused;
        refused.error = "its frames' times go back at frame " + std::to_string(*timeline.timeGoesBackAt + 1) +
                        ", so a time names no one frame; give --from and --to as frame numbers";
        return refused;
    }
    return ChooseFramesBy(choice, timeline.count, PositionFinder(timeline));
}

int FilesFor(const ChosenFrames& frames, const FrameChoice& choice)
{
    return choice.all ? frames.Count() : std::min(frames.Count(), kMaxFrameFiles);
}

int FrameNameDigitsFor(int files, const FrameChoice& choice)
{
    // Without --all the width is that of the limit however few the files, so short and long videos
    // get names alike.
    return FrameNameDigits(choice.all ? files : kMaxFrameFiles);
}

// Looks for the shortest time, of three to nine decimals, that leads back to this frame when given
// to --from or --to.
std::optional<std::string> TimeChoosing(int position, const FrameTimeline& timeline)
{
    if (position < 0 || (!timeline.SteadyRate() && static_cast<std::size_t>(position) >= timeline.times.size()))
        return std::nullopt;
    const PositionAtTime positionAt = PositionFinder(timeline);
    const std::int64_t from = OnViewFrom(position, timeline);
    constexpr int kMostDecimals = 9;
    for (int decimals = 3;; ++decimals) {
        std::int64_t unit = 1;
        for (int i = decimals; i < kMostDecimals; ++i) unit *= 10;
        // Rounded up, since rounding down would land before the frame begins. At 30000/1001,
        // position 1 starts at 33366667 ns and becomes 0.034, still position 1. At 3000 frames a
        // second three decimals give 0.001, which is position 3, so a fourth is tried and 0.0004
        // fits.
        const std::int64_t roundedUp = (from + unit - 1) / unit * unit;
        // At nine decimals the unit is 1 and nothing is rounded, so the loop ends there whatever
        // the check says.
        if (positionAt(roundedUp) == position || decimals == kMostDecimals) return SecondsText(roundedUp, decimals);
    }
}

// count is the number of files that got a frame and must be at least 1; it may be less than was
// chosen, so the last frame is worked out from it. Three files of every tenth frame from the first
// read "every 10th of 1–21".
std::string DescribeFrames(const ChosenFrames& frames, int count)
{
    const std::string first = std::to_string(frames.first + 1);
    const std::string last = std::to_string(frames.PositionOf(count - 1) + 1);
    if (count == 1) return "frame " + first;
    if (frames.every == 1) return "frames " + first + "–" + last;
    return "every " + Ordinal(frames.every) + " of " + first + "–" + last;
}
