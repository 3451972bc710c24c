// Theme services (the system's visual styles), headless.
//
// Themes are off unless a test switches them on (WinHeadless.h
// SetThemesEnabled); switching sends WM_THEMECHANGED to every window. While
// they are off, OpenThemeData answers nullptr (callers then draw the classic
// look), and IsThemeActive/IsAppThemed answer false.
//
// The look drawn is a light, blue-accented visual style of our own: push
// buttons with a soft vertical gradient and a dark blue rounded frame, check
// boxes and radio buttons of 13 x 13, edit frames in RGB(127, 157, 185),
// scroll-bar arrows and thumbs as rounded blue-grey buttons, tabs, progress
// chunks in green. Sizes and colours are fixed (see GetThemePartSize and
// GetThemeColor), so that tests can rely on them.
//
// These calls have plain C names, as callers bind them by name at run time.
#pragma once

#include "WinGdi.h"
#include "WinUser.h"

struct HTHEME__ {};
using HTHEME = HTHEME__*;

// Class names of OpenThemeData (a ";"-separated list: the first known name
// is taken; without regard to case): "BUTTON", "EDIT", "SCROLLBAR",
// "COMBOBOX", "TAB", "PROGRESS", "SPIN", "WINDOW", "TOOLBAR", "HEADER",
// "LISTVIEW", "TREEVIEW", "STATUS", "REBAR", "TOOLTIP", "TRACKBAR", "GLOBALS".

// BUTTON parts and states.
constexpr int BP_PUSHBUTTON = 1;
constexpr int BP_RADIOBUTTON = 2;
constexpr int BP_CHECKBOX = 3;
constexpr int BP_GROUPBOX = 4;
constexpr int BP_USERBUTTON = 5;
constexpr int PBS_NORMAL = 1;
constexpr int PBS_HOT = 2;
constexpr int PBS_PRESSED = 3;
constexpr int PBS_DISABLED = 4;
constexpr int PBS_DEFAULTED = 5;
constexpr int RBS_UNCHECKEDNORMAL = 1;
constexpr int RBS_UNCHECKEDHOT = 2;
constexpr int RBS_UNCHECKEDPRESSED = 3;
constexpr int RBS_UNCHECKEDDISABLED = 4;
constexpr int RBS_CHECKEDNORMAL = 5;
constexpr int RBS_CHECKEDHOT = 6;
constexpr int RBS_CHECKEDPRESSED = 7;
constexpr int RBS_CHECKEDDISABLED = 8;
constexpr int CBS_UNCHECKEDNORMAL = 1;
constexpr int CBS_UNCHECKEDHOT = 2;
constexpr int CBS_UNCHECKEDPRESSED = 3;
constexpr int CBS_UNCHECKEDDISABLED = 4;
constexpr int CBS_CHECKEDNORMAL = 5;
constexpr int CBS_CHECKEDHOT = 6;
constexpr int CBS_CHECKEDPRESSED = 7;
constexpr int CBS_CHECKEDDISABLED = 8;
constexpr int CBS_MIXEDNORMAL = 9;
constexpr int CBS_MIXEDHOT = 10;
constexpr int CBS_MIXEDPRESSED = 11;
constexpr int CBS_MIXEDDISABLED = 12;
constexpr int GBS_NORMAL = 1;
constexpr int GBS_DISABLED = 2;

// EDIT.
constexpr int EP_EDITTEXT = 1;
constexpr int EP_CARET = 2;
constexpr int ETS_NORMAL = 1;
constexpr int ETS_HOT = 2;
constexpr int ETS_SELECTED = 3;
constexpr int ETS_DISABLED = 4;
constexpr int ETS_FOCUSED = 5;
constexpr int ETS_READONLY = 6;
constexpr int ETS_ASSIST = 7;

// SCROLLBAR.
constexpr int SBP_ARROWBTN = 1;
constexpr int SBP_THUMBBTNHORZ = 2;
constexpr int SBP_THUMBBTNVERT = 3;
constexpr int SBP_LOWERTRACKHORZ = 4;
constexpr int SBP_UPPERTRACKHORZ = 5;
constexpr int SBP_LOWERTRACKVERT = 6;
constexpr int SBP_UPPERTRACKVERT = 7;
constexpr int SBP_GRIPPERHORZ = 8;
constexpr int SBP_GRIPPERVERT = 9;
constexpr int SBP_SIZEBOX = 10;
constexpr int ABS_UPNORMAL = 1;
constexpr int ABS_UPHOT = 2;
constexpr int ABS_UPPRESSED = 3;
constexpr int ABS_UPDISABLED = 4;
constexpr int ABS_DOWNNORMAL = 5;
constexpr int ABS_DOWNHOT = 6;
constexpr int ABS_DOWNPRESSED = 7;
constexpr int ABS_DOWNDISABLED = 8;
constexpr int ABS_LEFTNORMAL = 9;
constexpr int ABS_LEFTHOT = 10;
constexpr int ABS_LEFTPRESSED = 11;
constexpr int ABS_LEFTDISABLED = 12;
constexpr int ABS_RIGHTNORMAL = 13;
constexpr int ABS_RIGHTHOT = 14;
constexpr int ABS_RIGHTPRESSED = 15;
constexpr int ABS_RIGHTDISABLED = 16;
constexpr int SCRBS_NORMAL = 1;
constexpr int SCRBS_HOT = 2;
constexpr int SCRBS_PRESSED = 3;
constexpr int SCRBS_DISABLED = 4;
constexpr int SZB_RIGHTALIGN = 1;
constexpr int SZB_LEFTALIGN = 2;

// COMBOBOX.
constexpr int CP_DROPDOWNBUTTON = 1;
constexpr int CBXS_NORMAL = 1;
constexpr int CBXS_HOT = 2;
constexpr int CBXS_PRESSED = 3;
constexpr int CBXS_DISABLED = 4;

// TAB.
constexpr int TABP_TABITEM = 1;
constexpr int TABP_TABITEMLEFTEDGE = 2;
constexpr int TABP_TABITEMRIGHTEDGE = 3;
constexpr int TABP_TABITEMBOTHEDGE = 4;
constexpr int TABP_TOPTABITEM = 5;
constexpr int TABP_TOPTABITEMLEFTEDGE = 6;
constexpr int TABP_TOPTABITEMRIGHTEDGE = 7;
constexpr int TABP_TOPTABITEMBOTHEDGE = 8;
constexpr int TABP_PANE = 9;
constexpr int TABP_BODY = 10;
constexpr int TIS_NORMAL = 1;
constexpr int TIS_HOT = 2;
constexpr int TIS_SELECTED = 3;
constexpr int TIS_DISABLED = 4;
constexpr int TIS_FOCUSED = 5;

// PROGRESS.
constexpr int PP_BAR = 1;
constexpr int PP_BARVERT = 2;
constexpr int PP_CHUNK = 3;
constexpr int PP_CHUNKVERT = 4;

// SPIN.
constexpr int SPNP_UP = 1;
constexpr int SPNP_DOWN = 2;
constexpr int SPNP_UPHORZ = 3;
constexpr int SPNP_DOWNHORZ = 4;
constexpr int UPS_NORMAL = 1;
constexpr int UPS_HOT = 2;
constexpr int UPS_PRESSED = 3;
constexpr int UPS_DISABLED = 4;
constexpr int DNS_NORMAL = 1;
constexpr int DNS_HOT = 2;
constexpr int DNS_PRESSED = 3;
constexpr int DNS_DISABLED = 4;
constexpr int UPHZS_NORMAL = 1;
constexpr int DNHZS_NORMAL = 1;

// WINDOW (frames and caption buttons).
constexpr int WP_CAPTION = 1;
constexpr int WP_SMALLCAPTION = 2;
constexpr int WP_FRAMELEFT = 7;
constexpr int WP_FRAMERIGHT = 8;
constexpr int WP_FRAMEBOTTOM = 9;
constexpr int WP_MINBUTTON = 15;
constexpr int WP_MAXBUTTON = 17;
constexpr int WP_CLOSEBUTTON = 18;
constexpr int WP_RESTOREBUTTON = 21;
constexpr int WP_HELPBUTTON = 23;
constexpr int WP_DIALOG = 29;
constexpr int CS_ACTIVE = 1;
constexpr int CS_INACTIVE = 2;
constexpr int CS_DISABLED = 3;
constexpr int CBS_NORMAL = 1;
constexpr int CBS_HOT = 2;
constexpr int CBS_PUSHED = 3;
constexpr int CBS_DISABLED = 4;

// TOOLBAR, HEADER, LISTVIEW, TREEVIEW, STATUS, REBAR (flat parts).
constexpr int TP_BUTTON = 1;
constexpr int TS_NORMAL = 1;
constexpr int TS_HOT = 2;
constexpr int TS_PRESSED = 3;
constexpr int TS_DISABLED = 4;
constexpr int TS_CHECKED = 5;
constexpr int HP_HEADERITEM = 1;
constexpr int HIS_NORMAL = 1;
constexpr int HIS_HOT = 2;
constexpr int HIS_PRESSED = 3;
constexpr int LVP_LISTITEM = 1;
constexpr int TVP_TREEITEM = 1;
constexpr int TVP_GLYPH = 2;
constexpr int GLPS_CLOSED = 1;
constexpr int GLPS_OPENED = 2;
constexpr int SP_PANE = 1;
constexpr int SP_GRIPPERPANE = 2;
constexpr int SP_GRIPPER = 3;
constexpr int RP_GRIPPER = 1;
constexpr int RP_BAND = 3;

// Property identifiers (GetThemeColor, GetThemeInt ...).
constexpr int TMT_BORDERSIZE = 2403;
constexpr int TMT_CONTENTMARGINS = 3602;
constexpr int TMT_SIZINGMARGINS = 3601;
constexpr int TMT_BORDERCOLOR = 3801;
constexpr int TMT_FILLCOLOR = 3802;
constexpr int TMT_TEXTCOLOR = 3803;
constexpr int TMT_EDGELIGHTCOLOR = 3804;
constexpr int TMT_EDGEHIGHLIGHTCOLOR = 3805;
constexpr int TMT_EDGESHADOWCOLOR = 3806;
constexpr int TMT_EDGEDKSHADOWCOLOR = 3807;
constexpr int TMT_EDGEFILLCOLOR = 3808;
constexpr int TMT_GRADIENTCOLOR1 = 3810;
constexpr int TMT_GRADIENTCOLOR2 = 3811;
constexpr int TMT_FILLCOLORHINT = 3821;
constexpr int TMT_BORDERCOLORHINT = 3822;
constexpr int TMT_ACCENTCOLORHINT = 3823;

// GetThemePartSize kinds.
enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };

struct MARGINS {
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};

// DrawThemeBackgroundEx options.
constexpr DWORD DTBG_CLIPRECT = 0x00000001;
constexpr DWORD DTBG_DRAWSOLID = 0x00000002;
constexpr DWORD DTBG_OMITBORDER = 0x00000004;
constexpr DWORD DTBG_OMITCONTENT = 0x00000008;
struct DTBGOPTS {
    DWORD dwSize;
    DWORD dwFlags;
    TRect rcClip;
};

// DrawThemeText flags2.
constexpr DWORD DTT_GRAYED = 0x00000001;

// Themes switched on, as the test chose.
QUORIN_EXPORT bool IsThemeActive();
QUORIN_EXPORT bool IsAppThemed();
// nullptr while themes are off or for an unknown class.
QUORIN_EXPORT HTHEME OpenThemeData(HWND window, const char16_t* classList);
QUORIN_EXPORT HRESULT CloseThemeData(HTHEME theme);
// Draws the part in its state into rect (clipped to clip when given).
QUORIN_EXPORT HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect* rect,
                                          const TRect* clip);
QUORIN_EXPORT HRESULT DrawThemeBackgroundEx(HTHEME theme, HDC dc, int part, int state, const TRect* rect,
                                            const DTBGOPTS* options);
// Frames (3-D edges) in the theme's colours.
QUORIN_EXPORT HRESULT DrawThemeEdge(HTHEME theme, HDC dc, int part, int state, const TRect* destRect, UINT edge,
                                    UINT flags, TRect* contentRect);
// DrawText with the selected font in the part's text colour (grey when
// disabled or with DTT_GRAYED).
QUORIN_EXPORT HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, const char16_t* text, int count,
                                    DWORD textFlags, DWORD textFlags2, const TRect* rect);
QUORIN_EXPORT HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, const char16_t* text,
                                         int count, DWORD textFlags, const TRect* boundingRect, TRect* extentRect);
// Paints what the parent shows under the child window into dc: the parent
// gets WM_ERASEBKGND and WM_PRINTCLIENT with the context moved to its own
// coordinates (rect: in the child's client coordinates, nullptr: all).
QUORIN_EXPORT HRESULT DrawThemeParentBackground(HWND window, HDC dc, const TRect* rect);
// The area inside the part's frame.
QUORIN_EXPORT HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state,
                                                    const TRect* boundingRect, TRect* contentRect);
QUORIN_EXPORT HRESULT GetThemeBackgroundExtent(HTHEME theme, HDC dc, int part, int state, const TRect* contentRect,
                                               TRect* extentRect);
// Check boxes and radio buttons 13 x 13, scroll arrows 17 x 17, the combo
// box button 17 x 17 (other parts: E_FAIL, size unchanged).
QUORIN_EXPORT HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const TRect* rect,
                                       THEMESIZE kind, TSize* size);
// Colours of a part in a state (TMT_FILLCOLOR, TMT_TEXTCOLOR,
// TMT_BORDERCOLOR, ...). Edit: fill white (disabled and read-only
// RGB(235, 235, 228)), text black (disabled RGB(161, 161, 146)), border
// RGB(127, 157, 185). Buttons: text black (disabled RGB(161, 161, 146)).
// E_FAIL for a property the part has not.
QUORIN_EXPORT HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color);
QUORIN_EXPORT HRESULT GetThemeInt(HTHEME theme, int part, int state, int property, int* value);
QUORIN_EXPORT HRESULT GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, const TRect* rect,
                                      MARGINS* margins);
QUORIN_EXPORT bool IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);
QUORIN_EXPORT bool IsThemePartDefined(HTHEME theme, int part, int state);
QUORIN_EXPORT COLORREF GetThemeSysColor(HTHEME theme, int colorId);
QUORIN_EXPORT HRESULT SetWindowTheme(HWND window, const char16_t* subAppName, const char16_t* subIdList);
