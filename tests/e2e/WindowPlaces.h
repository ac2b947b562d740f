#pragma once
// Where the form puts the controls a person uses, in the window's client area.
#include "Screenshot.h"
#include "VirtualDisplay.h"

namespace places {

// The forward view inside its group box, and the chart of the pie.
constexpr Point kView{224 + 8, 32 + 16};
constexpr int kChartLeft = 8, kChartTop = 352, kChartWidth = 161, kChartHeight = 145;
// Inside the player's group box at 8, 16.
constexpr Point kPlay{8 + 8 + 32, 16 + 56 + 12};
constexpr Point kPause{8 + 88 + 32, 16 + 56 + 12};
constexpr Point kTrackBar{8 + 7, 16 + 16};
constexpr int kTrackBarWidth = 145, kTrackBarHeight = 17;
constexpr Point kFileList{8 + 8, 16 + 216};
constexpr int kFileRowHeight = 13;
// The style's colour of a selected entry.
constexpr Rgb kSelection{48, 140, 198};
// The menu bar's first entry, from the window's own corner.
constexpr Point kFirstMenu{25, 10};
// The frame drawn over the edge of the control with the keyboard focus.
constexpr Rgb kFocusFrame{230, 92, 0};
// The controls that take the focus, in the player's group box: left, top, width, height.
constexpr Area kTrackBarArea{8 + 7, 16 + 16, 145, 17};
constexpr Area kPlayArea{8 + 8, 16 + 56, 65, 25};
constexpr Area kPauseArea{8 + 88, 16 + 56, 65, 25};
constexpr Area kDriveArea{8 + 8, 16 + 88, 145, 19};
constexpr Area kFolderListArea{8 + 8, 16 + 112, 145, 97};
constexpr Area kFileListArea{8 + 8, 16 + 216, 145, 97};

// The open dialog, from its top-left corner: 420 high, and at least 560 wide (more when the
// folder's name is long), its grid giving the rows below its two lists the heights of their
// controls. The type line; the first row of its file list; the open button, from the top-right
// corner, since the buttons keep to the right.
constexpr Point kDialogTypeLine{280, 366};
constexpr Point kDialogFirstFile{60, 69};
constexpr Point kDialogOpenFromRight{137, 396};
// The column the type line's list of types is searched in, right of its entries' text.
constexpr int kDialogTypeColumn = 500;

// The middle of entry row of the file list.
constexpr Point FileRow(int row)
{
    return {kFileList.x + 30, kFileList.y + 2 + row * kFileRowHeight + kFileRowHeight / 2};
}

}  // namespace places
