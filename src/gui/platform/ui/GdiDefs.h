/*
 * Supplies the geometry types, colour packing, handle types and numeric constants that the drawing
 * classes and controls share. The point, size and rectangle classes derive from plain structures
 * and add only functions, so values pass both ways between the two forms. Handles are pointers to
 * types that are declared but not defined here, so code can compare, store or cast them but not
 * look inside; Gdi.h makes them from the addresses of its own objects. The owner-draw, paint and
 * window class structures carry such handles and do not own what they stand for.
 */
#pragma once

// Geometry values, colours, drawing handles and the drawing constants of the window
// layer. The numbers are the platform's: owners pass and compare them.

#include "gui/platform/ui/ControlDefs.h"

#include <algorithm>

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;

// Opaque drawing handles: each stands for the object of this layer that gave it.
struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HFONT__;
using HFONT = HFONT__*;

struct SIZE
{
    LONG cx = 0;
    LONG cy = 0;
};
using LPSIZE = SIZE*;
using LPPOINT = POINT*;

// Adds no data to POINT, so copying a CPoint into a POINT loses nothing.
class CPoint : public POINT
{
public:
    CPoint() = default;
    CPoint(int initX, int initY)
    {
        x = initX;
        y = initY;
    }
    // Not explicit, so a POINT taken from a structure or a message converts wherever a CPoint is
    // expected.
    CPoint(POINT point) : POINT(point) {}

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
    bool operator!=(const POINT& other) const { return !(*this == other); }
    // Two points of this class compare through this exact match, not a reversed candidate.
    bool operator==(const CPoint& other) const { return *this == static_cast<const POINT&>(other); }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
    // Sum and difference answer a new point and leave both operands alone; Offset is the one that
    // changes the point in place.
    CPoint operator+(const POINT& other) const { return CPoint(x + other.x, y + other.y); }
    CPoint operator-(const POINT& other) const { return CPoint(x - other.x, y - other.y); }
};

class CSize : public SIZE
{
public:
    CSize() = default;
    CSize(int initCX, int initCY)
    {
        cx = initCX;
        cy = initCY;
    }
    CSize(SIZE size) : SIZE(size) {}

    bool operator==(const SIZE& other) const { return cx == other.cx && cy == other.cy; }
    bool operator!=(const SIZE& other) const { return !(*this == other); }
    // The cast selects the SIZE overload above. Without it the comparison would pick this same
    // function again and never end.
    bool operator==(const CSize& other) const { return *this == static_cast<const SIZE&>(other); }
    bool operator!=(const CSize& other) const { return !(*this == other); }
};

// Right and bottom lie outside the rectangle, as on the platform.
class CRect : public RECT
{
public:
    CRect() = default;
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& rect) : RECT(rect) {}
    // The size is added to the corner to get the outer edges: point (10, 20) with size (30, 5)
    // gives 10, 20, 40, 25.
    CRect(POINT point, SIZE size) : CRect(point.x, point.y, point.x + size.cx, point.y + size.cy) {}

    // Negative for a rectangle whose edges are swapped: left 10 and right 4 give -6. NormalizeRect
    // first where a positive size is needed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds towards zero: edges 3 and 8 give 5, edges -3 and 0 give -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Swapped edges count as empty too. Empty is wider than null: 5, 5, 5, 9 has no width and is
    // empty, but it is not null.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top belong to the rectangle, right and bottom do not: 0 to 10 holds 9 but not 10.
    // Two rectangles that share an edge therefore never both claim a point, and an empty one holds
    // none.
    bool PtInRect(POINT point) const
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Moves both sides of each axis, so the width changes by twice dx: 10 to 20 inflated by 3
    // becomes 7 to 23. Negative values shrink, which DeflateRect builds on; nothing stops the
    // edges from crossing, as when a width of 4 is deflated by 3 and becomes -2.
    void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    // Each axis is put in order on its own, so a rectangle swapped only horizontally keeps its top
    // and bottom.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Empty (all zero) when the two do not overlap; answers whether they do.
    BOOL IntersectRect(LPCRECT a, LPCRECT b)
    {
        // Takes the larger of the starts and the smaller of the ends: 0 to 10 and 6 to 20 give 6
        // to 10, while 0 to 5 and 8 to 12 give 8 to 5, which is empty. Rectangles that only touch
        // do not overlap. The result is built apart from this object, so a or b may point to it;
        // neither may be null.
        const CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                      std::min(a->bottom, b->bottom));
        *this = r.IsRectEmpty() ? CRect() : r;
        return IsRectEmpty() ? FALSE : TRUE;
    }
    bool operator==(const RECT& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const RECT& other) const { return !(*this == other); }
    // The pointer is to this object itself, so a callee that takes an LPRECT writes straight into
    // it. A const rectangle converts only to the read-only form.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x563412. The top byte stays zero.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF color)
{
    return static_cast<BYTE>(color & 0xFF);
}
constexpr BYTE GetGValue(COLORREF color)
{
    return static_cast<BYTE>((color >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF color)
{
    return static_cast<BYTE>((color >> 16) & 0xFF);
}

// Both marks have a non-zero top byte, so no result of RGB equals them. Compare with them before
// splitting a colour: the byte getters would read CLR_NONE as white and CLR_DEFAULT as black.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// The face name holds 32 characters with the terminator, as on the platform.
constexpr int LF_FACESIZE = 32;
struct LOGFONTW
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTW;
using LPLOGFONTW = LOGFONTW*;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// DT_TOP and DT_LEFT are zero, so a bit test cannot find them; they hold when the other alignment
// bits are absent.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
// An alias with the same number, like the other 3D names, so a switch cannot list both names as
// cases.
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;

// One outer and one inner bit make an edge: EDGE_RAISED is 0x5, EDGE_SUNKEN 0xA, EDGE_ETCHED 0x6
// and EDGE_BUMP 0x9.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
// Lies outside BF_RECT, which is 0xF, so it has to be added on its own.
constexpr UINT BF_ADJUST = 0x2000;

// Pen styles are plain numbers, not bits; compare them whole and do not combine them.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Further drawing handles; HGDIOBJ stands for any of them.
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
// A type of its own to the compiler, so an HBRUSH or HFONT needs a cast to become an HGDIOBJ.
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HICON__;
using HICON = HICON__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

// GetStockObject: the process-wide font of dialogs and controls.
constexpr int DEFAULT_GUI_FONT = 17;

// What a paint context covers: the update rectangle of the paint event.
struct PAINTSTRUCT
{
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

// Owner-drawn items: what the owner is asked to draw and to measure.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// Actions and states reuse the same numbers: 0x0002 is ODA_SELECT in itemAction but ODS_GRAYED in
// itemState. Test each field only against its own family. States combine, so 0x0011 is selected
// with focus.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
// CDC::FromHandle turns hDC back into the context to draw with.
struct DRAWITEMSTRUCT
{
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
struct MEASUREITEMSTRUCT
{
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// A registered window class: what windows of that name are made with.
struct WNDCLASSW
{
    UINT style = 0;
    LPVOID lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    // An HBRUSH taken from a CBrush is that object's address, so the brush must outlive its use
    // through this structure.
    HBRUSH hbrBackground = nullptr;
    // The names are borrowed pointers; the structure keeps no copy of the text.
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};
using LPWNDCLASSW = WNDCLASSW*;
