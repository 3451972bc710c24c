// The skin table: every skin resource of the control set with its image
// size, state cells and nine-grid inner rectangle.
#include <cstring>
#include <strings.h>

#include "XPControls.h"

namespace {

// Short names for the Alpha column: A blends with per-pixel alpha, O does not. In every row,
// Height equals Cells times CellHeight, and a new row has to keep that. XPPUSHBUTTON, for example,
// has 5 cells of 23 pixels, 115 in all; its inner rectangle {8, 8, 11, 14} in a 20 by 23 cell
// leaves borders of 8 at the left and top and 9 at the right and bottom.
constexpr bool A = true, O = false;

// Whole-cell inner rectangles are written out as the cell itself.
const TXPSkinLayout kSkins[] = {
    {"XPPUSHBUTTON", 20, 115, 20, 23, 5, {8, 8, 11, 14}, A},
    {"XPCHECKBOX", 13, 156, 13, 13, 12, {0, 0, 13, 13}, A},
    {"XPRADIOBUTTON", 13, 104, 13, 13, 8, {0, 0, 13, 13}, A},
    {"XPSPINBTNUP", 15, 64, 15, 16, 4, {4, 4, 11, 12}, A},
    {"XPSPINBTNDOWN", 15, 64, 15, 16, 4, {4, 4, 11, 12}, A},
    {"XPSPINBTNLEFT", 15, 64, 15, 16, 4, {4, 4, 11, 12}, A},
    {"XPSPINBTNRIGHT", 15, 64, 15, 16, 4, {4, 4, 11, 12}, A},
    {"XPSPINGLYPHUP", 7, 24, 7, 6, 4, {0, 0, 7, 6}, A},
    {"XPSPINGLYPHDOWN", 7, 24, 7, 6, 4, {0, 0, 7, 6}, A},
    {"XPSPINGLYPHLEFT", 6, 28, 6, 7, 4, {0, 0, 6, 7}, A},
    {"XPSPINGLYPHRIGHT", 6, 28, 6, 7, 4, {0, 0, 6, 7}, A},
    {"XPSPEEDBTN", 20, 138, 20, 138, 1, {0, 0, 20, 138}, A},
    {"XPSPEEDSPLIT", 24, 138, 24, 138, 1, {0, 0, 24, 138}, A},
    {"XPSPEEDDROPDOWN", 11, 138, 11, 138, 1, {0, 0, 11, 138}, A},
    {"XPPROGRESSBARHORZ", 9, 19, 9, 19, 1, {4, 3, 5, 16}, A},
    {"XPPROGRESSBARVERT", 19, 9, 19, 9, 1, {3, 4, 16, 5}, A},
    {"XPPROGRESSCHUNKHORZ", 10, 12, 10, 12, 1, {0, 6, 10, 7}, A},
    {"XPPROGRESSCHUNKVERT", 12, 10, 12, 10, 1, {6, 0, 7, 10}, A},
    {"STDSCROLLPATTERN", 8, 8, 8, 8, 1, {0, 0, 8, 8}, O},
    {"FRAMECAPTION", 66, 58, 66, 29, 2, {27, 9, 31, 13}, O},
    {"FRAMELEFT", 5, 62, 5, 31, 2, {1, 0, 4, 31}, O},
    {"FRAMERIGHT", 5, 62, 5, 31, 2, {1, 0, 4, 31}, O},
    {"FRAMEBOTTOM", 49, 10, 49, 5, 2, {4, 1, 45, 4}, O},
    {"CAPTIONBUTTON", 21, 168, 21, 21, 8, {4, 4, 17, 17}, A},
    {"CLOSEBUTTON", 21, 168, 21, 21, 8, {4, 4, 17, 17}, A},
    {"CLOSEBUTTONGLYPH", 13, 104, 13, 13, 8, {0, 0, 13, 13}, A},
    {"HELPBUTTONGLYPH", 13, 104, 13, 13, 8, {0, 0, 13, 13}, A},
    {"MAXBUTTONGLYPH", 13, 104, 13, 13, 8, {0, 0, 13, 13}, A},
    {"MINBUTTONGLYPH", 13, 104, 13, 13, 8, {0, 0, 13, 13}, A},
    {"RESTOREBUTTONGLYPH", 13, 104, 13, 13, 8, {0, 0, 13, 13}, A},
    {"TABBACKGROUND", 10, 600, 10, 600, 1, {0, 0, 10, 600}, A},
    {"TABITEMTOP", 18, 90, 18, 90, 1, {0, 0, 18, 90}, A},
    {"TABITEMTOPBOTH", 18, 90, 18, 90, 1, {0, 0, 18, 90}, A},
    {"TABITEMTOPLEFT", 18, 90, 18, 90, 1, {0, 0, 18, 90}, A},
    {"TABITEMTOPRIGHT", 18, 90, 18, 90, 1, {0, 0, 18, 90}, A},
    {"TABPANEEDGE", 48, 48, 48, 48, 1, {0, 0, 48, 48}, A},
    // Plain bitmaps (XPSkinBitmap); colour-keyed glyphs are keyed by the
    // pixel the drawing control names.
    {"SCROLLARROWS", 17, 68, 17, 17, 4, {5, 5, 12, 12}, O},
    {"SCROLLARROWGLYPHS", 9, 144, 9, 9, 16, {0, 0, 9, 9}, O},
    {"SCROLLSHAFTVERTICAL", 17, 68, 17, 17, 4, {1, 0, 16, 17}, O},
    {"SCROLLSHAFTHORIZONTAL", 17, 68, 17, 17, 4, {0, 1, 17, 16}, O},
    {"SCROLLTHUMBVERTICAL", 15, 88, 15, 22, 4, {5, 5, 10, 17}, O},
    {"SCROLLTHUMBHORIZONTAL", 22, 60, 22, 15, 4, {5, 5, 17, 10}, O},
    {"SCROLLTHUMBGRIPPERVERTICAL", 8, 32, 8, 8, 4, {0, 0, 8, 8}, O},
    {"SCROLLTHUMBGRIPPERHORIZONTAL", 8, 32, 8, 8, 4, {0, 0, 8, 8}, O},
    {"XPCOMBOBUTTON", 15, 64, 15, 16, 4, {3, 3, 12, 13}, O},
    {"XPCOMBO", 20, 7, 20, 7, 1, {0, 0, 20, 7}, O},
    {"STDCOMBO", 18, 5, 18, 5, 1, {0, 0, 18, 5}, O},
    {"XPELLIPSIS", 20, 4, 20, 4, 1, {0, 0, 20, 4}, O},
    {"XPDIR", 24, 11, 24, 11, 1, {0, 0, 24, 11}, O},
    {"XPFILENAME", 24, 11, 24, 11, 1, {0, 0, 24, 11}, O},
    // Two columns (enabled, disabled) of four rows (down, up, right, left).
    {"STDARROWS", 16, 32, 8, 8, 4, {0, 0, 8, 8}, O},
    {"WIZARD_TOPBACK", 17, 74, 17, 74, 1, {0, 0, 17, 74}, O},
    {"WIZARD_KEYLINE", 17, 1, 17, 1, 1, {0, 0, 17, 1}, O},
};

}  // namespace

// Searches the table from the top, ignoring case, so a name must appear only once: a second row
// with the same name would never be found. The result points into the constant table, so it stays
// valid and must not be freed. A null name gives nullptr, like an unknown one.
const TXPSkinLayout* XPSkinLayout(const char* name) {
    if (!name) return nullptr;
    for (const TXPSkinLayout& s : kSkins)
        if (strcasecmp(s.Name, name) == 0) return &s;
    return nullptr;
}

// Row 0 is the top cell: row 3 of XPCHECKBOX, with cells of 13 by 13, gives {0, 39, 13, 52}. The
// row is not checked against Cells, so callers must keep it between 0 and Cells - 1. The left edge
// is fixed at 0, so for STDARROWS, 16 wide with cells of 8, this gives the enabled column; a
// control that wants the disabled one has to shift the rectangle by CellWidth itself.
TRect XPSkinCellRect(const TXPSkinLayout& layout, int row) {
    return TRect{0, row * layout.CellHeight, layout.CellWidth, (row + 1) * layout.CellHeight};
}
