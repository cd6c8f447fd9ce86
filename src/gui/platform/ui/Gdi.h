#pragma once

#include "gui/platform/ui/GdiDefs.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QRegion>

#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPaintDevice;

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);
// From the application's palette.
COLORREF GetSysColor(int nIndex);

// A pen: colour, width and style. Its handle-free value is all a device context needs.
class CPen
{
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }

    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL DeleteObject();
    bool IsCreated() const { return m_created; }
    QPen ToQPen() const;

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
    bool m_created = false;
};

class CBrush
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }

    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL DeleteObject();
    bool IsCreated() const { return m_created; }
    // Null for a hollow brush.
    bool IsHollow() const { return m_hollow; }
    COLORREF GetColor() const { return m_color; }
    static CBrush Hollow();

    // The brush as the answer of a colour message; null before it is made.
    operator HBRUSH() const { return m_created ? reinterpret_cast<HBRUSH>(const_cast<CBrush*>(this)) : nullptr; }
    HBRUSH GetSafeHandle() const { return *this; }
    static CBrush* FromHandle(HBRUSH hBrush) { return reinterpret_cast<CBrush*>(hBrush); }

private:
    COLORREF m_color = 0;
    bool m_created = false;
    bool m_hollow = false;
};

// lfHeight < 0 is a character height in pixels, > 0 a cell height; 0 keeps the default.
class CFont
{
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONTW* lpLogFont);
    // nPointSize in tenths of a point.
    BOOL CreatePointFont(int nPointSize, LPCWSTR lpszFaceName);
    BOOL DeleteObject();
    bool IsCreated() const { return m_created; }
    int GetLogFont(LOGFONTW* pLogFont) const;

    operator HFONT() const { return m_created ? reinterpret_cast<HFONT>(const_cast<CFont*>(this)) : nullptr; }
    static CFont* FromHandle(HFONT hFont) { return reinterpret_cast<CFont*>(hFont); }

    const QFont& ToQFont() const { return m_font; }
    void SetQFont(const QFont& font);

private:
    QFont m_font;
    bool m_created = false;
};

class CBitmap
{
public:
    CBitmap() = default;

    // pDC is not read: every bitmap is 32 bits per pixel.
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    BOOL CreateFromPixmap(const QPixmap& pixmap);
    BOOL DeleteObject();
    bool IsCreated() const { return !m_pixmap.isNull(); }
    // What GetBitmap fills: the size, at 32 bits per pixel.
    struct BITMAP
    {
        LONG bmType = 0;
        LONG bmWidth = 0;
        LONG bmHeight = 0;
        LONG bmWidthBytes = 0;
        WORD bmPlanes = 1;
        WORD bmBitsPixel = 32;
        LPVOID bmBits = nullptr;
    };
    int GetBitmap(BITMAP* pBitMap) const;
    CSize GetBitmapDimension() const;

    operator HBITMAP() const { return IsCreated() ? reinterpret_cast<HBITMAP>(const_cast<CBitmap*>(this)) : nullptr; }
    static CBitmap* FromHandle(HBITMAP hBitmap) { return reinterpret_cast<CBitmap*>(hBitmap); }

    QPixmap& Pixmap() { return m_pixmap; }
    const QPixmap& Pixmap() const { return m_pixmap; }

private:
    QPixmap m_pixmap;
};

// A device context over a QPainter: a painter lent by a paint event or a delegate, or
// one of its own over a paint device. A selected object must live while it is selected,
// as on the platform; SelectObject answers the object selected before, the context's own
// default object at first.
class CDC
{
public:
    CDC();
    explicit CDC(QPainter* painter);
    explicit CDC(QPaintDevice* device);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return GetSafeHdc(); }
    HDC GetSafeHdc() const { return m_painter ? reinterpret_cast<HDC>(const_cast<CDC*>(this)) : nullptr; }
    static CDC* FromHandle(HDC hDC) { return reinterpret_cast<CDC*>(hDC); }
    QPainter* Painter() const { return m_painter; }
    // A memory context: it paints into the bitmap selected into it next.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    // Top and left in the first colour, bottom and right in the second, one pixel wide.
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    // With DT_CALCRECT nothing is drawn; the rectangle's right (or, with DT_WORDBREAK,
    // bottom) is set to fit the text. Answers the text's height. '&' is a mnemonic prefix
    // unless DT_NOPREFIX: it is dropped and "&&" draws one '&'.
    int DrawText(const std::wstring& text, LPRECT lpRect, UINT nFormat);
    int DrawText(LPCWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    BOOL TextOut(int x, int y, const std::wstring& text);
    BOOL TextOut(int x, int y, LPCWSTR lpszString, int nCount);
    CPoint MoveTo(int x, int y);
    // Draws from the current position up to, not including, the end point.
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect);
    // Draws (a part of) a bitmap selected into another context.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);

    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CFont* GetCurrentFont() const { return m_font; }

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_bkMode; }
    CSize GetTextExtent(const std::wstring& text) const;
    CSize GetTextExtent(LPCWSTR lpszString, int nCount) const;
    int GetDeviceCaps(int nIndex) const;
    // Answers the saved state's number (from 1), 0 on failure; RestoreDC(-1) restores the
    // last one.
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

protected:
    // For contexts that make their painter later (a memory context).
    void Attach(QPainter* painter, bool owned);
    void Release();

private:
    struct State
    {
        CPen* pen;
        CBrush* brush;
        CFont* font;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
        CPoint position;
    };

    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();
    QFont Font() const;

    QPainter* m_painter = nullptr;
    bool m_ownsPainter = false;
    bool m_memory = false;
    CPen m_defaultPen;
    CBrush m_defaultBrush;
    CFont m_defaultFont;
    CBitmap m_defaultBitmap;
    CPen* m_pen = &m_defaultPen;
    CBrush* m_brush = &m_defaultBrush;
    CFont* m_font = &m_defaultFont;
    CBitmap* m_bitmap = &m_defaultBitmap;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    CPoint m_position;
    std::vector<State> m_saved;
};

constexpr DWORD SRCCOPY = 0x00CC0020;

// A context that paints into a pixmap and, when it goes, draws the pixmap into its
// target context at the rectangle it was made for.
class CMemDC : public CDC
{
public:
    CMemDC(CDC& target, const RECT& rect);
    ~CMemDC() override;

    // The pixmap painted so far.
    const QPixmap& Pixmap() const { return m_pixmap; }
    CDC& GetDC() { return *this; }

private:
    CDC& m_target;
    CRect m_rect;
    QPixmap m_pixmap;
};

class CWnd;

// A region: a set of rectangles to invalidate or paint.
class CRgn
{
public:
    CRgn() = default;
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL DeleteObject();
    BOOL PtInRegion(int x, int y) const;
    const QRegion& Region() const { return m_region; }

private:
    QRegion m_region;
};

// The context of a window's OnPaint: a painter on the window's widget for the paint
// event being handled; m_ps.rcPaint is the update rectangle (the client area when made
// outside a paint event, where it paints nothing).
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override = default;

    PAINTSTRUCT m_ps;
};
