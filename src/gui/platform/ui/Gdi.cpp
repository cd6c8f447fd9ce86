/*
 * Implements a GDI-style drawing layer on top of Qt: pens, brushes, fonts, bitmaps and regions
 * hold plain values or Qt objects, and a device context turns drawing calls into QPainter calls. A
 * context borrows or owns one painter and keeps pointers to the selected objects, whose settings
 * it copies to the painter when they are selected or a painter is attached. Text colour,
 * background colour, background mode and pen position live in the context and are used call by
 * call. Without a painter most drawing calls do nothing, while text can still be measured.
 * Rectangles exclude their right and bottom edges, so conversions to Qt's inclusive corners
 * subtract one.
 */
#include "gui/platform/ui/Gdi.h"

#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace {

// Qt's logical DPI under the offscreen platform and most desktops; the platform's
// default is the same 96, so point sizes and pixel heights convert alike.
constexpr int kLogicalDpi = 96;

// A negative count means the text ends at its null character; otherwise exactly count characters
// are taken, so the text need not be terminated. Null text gives an empty string whatever the
// count.
QString ToQString(LPCWSTR text, int count)
{
    if (!text)
        return QString();
    const std::size_t length = count < 0 ? std::wcslen(text) : static_cast<std::size_t>(count);
    return QString::fromWCharArray(text, static_cast<qsizetype>(length));
}

// Drops mnemonic markers: "&x" shows "x", "&&" one '&'.
QString StripPrefix(const QString& text)
{
    // On a marker the index steps past it and the next character is copied as it stands, so "a&&b"
    // gives "a&b" and the second '&' is not taken for a new marker. A lone '&' at the end is
    // dropped.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out.append(text[i]);
    }
    return out;
}

// QRect's two-point constructor includes both corners, hence the minus one: left 0 and right 10
// become columns 0 to 9, a width of 10.
QRect ToQRect(const RECT& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

} // namespace

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromQColor(const QColor& color)
{
    // A COLORREF has no alpha channel, so a translucent colour comes out opaque.
    const QColor rgb = color.toRgb();
    return RGB(static_cast<BYTE>(rgb.red()), static_cast<BYTE>(rgb.green()), static_cast<BYTE>(rgb.blue()));
}

COLORREF GetSysColor(int nIndex)
{
    // The palette is read on each call, so a palette change shows at the next call. Colours that
    // name no group come from the palette's current one.
    const QPalette palette = QApplication::palette();
    switch (nIndex) {
    case COLOR_INACTIVECAPTION:
        // No caption of this layer has a colour of its own: a window that is not active.
        return FromQColor(palette.color(QPalette::Inactive, QPalette::Window));
    case COLOR_WINDOW:
        return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
        return FromQColor(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT:
        return FromQColor(palette.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return FromQColor(palette.color(QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return FromQColor(palette.color(QPalette::Button));
    case COLOR_BTNTEXT:
        return FromQColor(palette.color(QPalette::ButtonText));
    case COLOR_3DSHADOW:
        return FromQColor(palette.color(QPalette::Mid));
    case COLOR_3DDKSHADOW:
        return FromQColor(palette.color(QPalette::Shadow));
    case COLOR_3DHILIGHT:
        return FromQColor(palette.color(QPalette::Light));
    case COLOR_3DLIGHT:
        return FromQColor(palette.color(QPalette::Midlight));
    // Taken from the disabled group, since the palette has no separate role for greyed text.
    case COLOR_GRAYTEXT:
        return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    default:
        return 0;
    }
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    m_style = nPenStyle;
    // Widths of zero or less become one pixel. LineTo relies on this when it treats widths up to 1
    // as the thin case.
    m_width = std::max(nWidth, 1);
    m_color = crColor;
    m_created = true;
    return TRUE;
}

BOOL CPen::DeleteObject()
{
    const BOOL was = m_created ? TRUE : FALSE;
    *this = CPen();
    return was;
}

QPen CPen::ToQPen() const
{
    // Styles without a case below draw as solid lines.
    Qt::PenStyle style = Qt::SolidLine;
    switch (m_style) {
    case PS_DASH:
        style = Qt::DashLine;
        break;
    case PS_DOT:
        style = Qt::DotLine;
        break;
    case PS_NULL:
        style = Qt::NoPen;
        break;
    default:
        break;
    }
    QPen pen(ToQColor(m_color), m_width, style);
    // Flat caps keep a line from running past its end points. LineTo's handling of the last pixel
    // depends on this cap style.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_color = crColor;
    m_created = true;
    // Cleared so that a brush that was hollow before paints again.
    m_hollow = false;
    return TRUE;
}

BOOL CBrush::DeleteObject()
{
    const BOOL was = m_created ? TRUE : FALSE;
    *this = CBrush();
    return was;
}

CBrush CBrush::Hollow()
{
    // The brush counts as created but paints nothing: ApplyBrush, FillRect and Rectangle test the
    // hollow flag before they use the colour.
    CBrush brush;
    brush.m_created = true;
    brush.m_hollow = true;
    return brush;
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont)
{
    if (!lpLogFont)
        return FALSE;
    // Starts from the application font, so an empty face name, a zero height or FW_DONTCARE keeps
    // that font's family, size or weight. Italic, underline and strike-out are always taken from
    // the structure.
    QFont font = QApplication::font();
    // The length is bounded because a face name that fills the whole array has no terminating
    // null.
    const std::size_t faceLength = ::wcsnlen(lpLogFont->lfFaceName, LF_FACESIZE);
    if (faceLength > 0)
        font.setFamily(QString::fromWCharArray(lpLogFont->lfFaceName, static_cast<qsizetype>(faceLength)));
    // The sign of the height is dropped: -12 and 12 both give a 12-pixel font.
    if (lpLogFont->lfHeight != 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::abs(lpLogFont->lfHeight))));
    // Weights are reduced to two: FW_BOLD (700) and above become bold, and anything lower, such as
    // 600, becomes normal.
    if (lpLogFont->lfWeight != FW_DONTCARE)
        font.setWeight(lpLogFont->lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(lpLogFont->lfItalic != 0);
    font.setUnderline(lpLogFont->lfUnderline != 0);
    font.setStrikeOut(lpLogFont->lfStrikeOut != 0);
    m_font = font;
    m_created = true;
    return TRUE;
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName)
{
    LOGFONTW logFont;
    // Tenths of a point at 96 pixels per inch, as a character height.
    logFont.lfHeight = -((nPointSize * kLogicalDpi + 360) / 720);
    if (lpszFaceName)
        std::wcsncpy(logFont.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&logFont);
}

BOOL CFont::DeleteObject()
{
    const BOOL was = m_created ? TRUE : FALSE;
    m_font = QFont();
    m_created = false;
    return was;
}

void CFont::SetQFont(const QFont& font)
{
    m_font = font;
    m_created = true;
}

int CFont::GetLogFont(LOGFONTW* pLogFont) const
{
    if (!pLogFont)
        return 0;
    *pLogFont = LOGFONTW();
    // A font that was not created is described by the application font, the same fallback that
    // CDC::Font uses.
    const QFont font = m_created ? m_font : QApplication::font();
    // pixelSize() is -1 for a font set in points, so the size is then converted: 10 points give
    // 13.33 + 0.5, cut to 13. The result is stored negative, as in CreatePointFont.
    const int pixels =
        font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(font.pointSizeF() * kLogicalDpi / 72.0 + 0.5);
    pLogFont->lfHeight = -pixels;
    pLogFont->lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    pLogFont->lfItalic = font.italic() ? 1 : 0;
    pLogFont->lfUnderline = font.underline() ? 1 : 0;
    pLogFont->lfStrikeOut = font.strikeOut() ? 1 : 0;
    const std::wstring face = font.family().toStdWString();
    // Leaves the last element for the null that the reset above put there; longer family names are
    // cut.
    const std::size_t count = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), count, pLogFont->lfFaceName);
    return static_cast<int>(sizeof(LOGFONTW));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;
    QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before it becomes the pixmap.
    image.fill(Qt::black);
    m_pixmap = QPixmap::fromImage(image);
    return TRUE;
}

BOOL CBitmap::CreateFromPixmap(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return FALSE;
    m_pixmap = pixmap;
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    const BOOL was = IsCreated() ? TRUE : FALSE;
    m_pixmap = QPixmap();
    return was;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    if (!pBitMap || !IsCreated())
        return 0;
    *pBitMap = BITMAP();
    pBitMap->bmWidth = m_pixmap.width();
    pBitMap->bmHeight = m_pixmap.height();
    // Four bytes per pixel, in line with the 32 that GetDeviceCaps reports for BITSPIXEL: a width
    // of 10 gives 40.
    pBitMap->bmWidthBytes = m_pixmap.width() * 4;
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    return CSize(m_pixmap.width(), m_pixmap.height());
}

CDC::CDC()
{
    // The other constructors delegate to this one, so the default pen (black, one pixel) and brush
    // (white) exist before Attach copies them to a painter.
    m_defaultPen.CreatePen(PS_SOLID, 1, 0);
    m_defaultBrush.CreateSolidBrush(0xFFFFFF);
}

CDC::CDC(QPainter* painter) : CDC()
{
    Attach(painter, false);
}

CDC::CDC(QPaintDevice* device) : CDC()
{
    if (device)
        Attach(new QPainter(device), true);
}

CDC::~CDC()
{
    Release();
}

// Replaces the current painter. An owned painter is deleted by Release; a borrowed one is only
// forgotten and must stay alive as long as the context draws with it.
void CDC::Attach(QPainter* painter, bool owned)
{
    Release();
    m_painter = painter;
    m_ownsPainter = owned;
    if (!m_painter)
        return;
    // The painter's own font is recorded before ApplyFont runs, so a context with its default font
    // selected keeps the font the painter came with.
    m_defaultFont.SetQFont(m_painter->font());
    ApplyPen();
    ApplyBrush();
    ApplyFont();
}

void CDC::Release()
{
    if (m_ownsPainter && m_painter) {
        // The painter is ended and deleted before its device goes away or gets another painter; Qt
        // allows only one active painter on a pixmap.
        if (m_painter->isActive())
            m_painter->end();
        delete m_painter;
    }
    m_painter = nullptr;
    m_ownsPainter = false;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    Release();
    // Marks the context as one that accepts bitmaps. It has no painter, and so draws nothing,
    // until SelectObject is given a created bitmap.
    m_memory = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    Release();
    m_memory = false;
    // Drops the pointer to the selected bitmap, which belongs to the caller and may be destroyed
    // after this.
    m_bitmap = &m_defaultBitmap;
    return TRUE;
}

// ApplyPen, ApplyBrush and ApplyFont copy the selected object's settings to the painter. The
// painter does not follow later changes to the object: a selected pen that is created anew has to
// be selected again to take effect.
void CDC::ApplyPen()
{
    if (m_painter)
        m_painter->setPen(m_pen->ToQPen());
}

void CDC::ApplyBrush()
{
    if (!m_painter)
        return;
    if (m_brush->IsHollow())
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(ToQColor(m_brush->GetColor()));
}

void CDC::ApplyFont()
{
    if (m_painter)
        m_painter->setFont(Font());
}

QFont CDC::Font() const
{
    // Measuring and drawing both take their font from here, so text extents match the drawn text
    // even when no painter is attached.
    return m_font->IsCreated() ? m_font->ToQFont() : QApplication::font();
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (!m_painter || !lpRect)
        return;
    const CRect rect(*lpRect);
    if (!rect.IsRectEmpty())
        m_painter->fillRect(ToQRect(rect), ToQColor(clr));
    // The platform leaves the colour as the background colour.
    m_bkColor = clr;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Goes through the rectangle overload, so this form changes the background colour too.
    const CRect rect(x, y, x + cx, y + cy);
    FillSolidRect(&rect, clr);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (!m_painter || !lpRect || !pBrush || pBrush->IsHollow())
        return;
    const CRect rect(*lpRect);
    if (!rect.IsRectEmpty())
        m_painter->fillRect(ToQRect(rect), ToQColor(pBrush->GetColor()));
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (!lpRect)
        return;
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (!m_painter || cx <= 0 || cy <= 0)
        return;
    // FillSolidRect changes the background colour, which this method must leave as it was, so the
    // colour is saved here and put back at the end.
    const COLORREF background = m_bkColor;
    // The top and left bands stop one pixel short, which gives the top-right and bottom-left
    // corners to the second colour. With cx 10 and cy 5 at the origin, the top band covers columns
    // 0 to 8, and the right band is column 9 over rows 0 to 4.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
    m_bkColor = background;
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    if (!m_painter || !lpRect)
        return FALSE;
    const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
    const COLORREF face = GetSysColor(COLOR_3DLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    CRect rect(*lpRect);
    const COLORREF background = m_bkColor;
    // Draws one ring, one pixel thick, on the sides named in nFlags, then shrinks rect on those
    // sides so that the next ring falls inside it. The outer ring therefore has to be drawn before
    // the inner one. Bottom and right are filled last and win the corners they share with top and
    // left.
    auto band = [&](bool raised, bool outer) {
        const COLORREF topLeft = raised ? (outer ? face : light) : (outer ? shadow : dark);
        const COLORREF bottomRight = raised ? (outer ? dark : shadow) : (outer ? light : face);
        if (nFlags & BF_TOP)
            FillSolidRect(rect.left, rect.top, rect.Width(), 1, topLeft);
        if (nFlags & BF_LEFT)
            FillSolidRect(rect.left, rect.top, 1, rect.Height(), topLeft);
        if (nFlags & BF_BOTTOM)
            FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, bottomRight);
        if (nFlags & BF_RIGHT)
            FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), bottomRight);
        rect.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? 1 : 0,
                         (nFlags & BF_BOTTOM) ? 1 : 0);
    };
    // If both the raised and the sunken bit of a ring are set, raised wins. An edge with no outer
    // bit draws its inner ring at the border of the rectangle.
    if (nEdge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
        band((nEdge & BDR_RAISEDOUTER) != 0, true);
    if (nEdge & (BDR_RAISEDINNER | BDR_SUNKENINNER))
        band((nEdge & BDR_RAISEDINNER) != 0, false);
    m_bkColor = background;
    // Hands back what is left inside the drawn rings: with both rings on all four sides, 0,0,20,20
    // becomes 2,2,18,18.
    if (nFlags & BF_ADJUST)
        *lpRect = rect;
    return TRUE;
}

int CDC::DrawText(const std::wstring& text, LPRECT lpRect, UINT nFormat)
{
    return DrawText(text.c_str(), static_cast<int>(text.size()), lpRect, nFormat);
}

// Shapes the text first (markers, line breaks), then either measures it into lpRect or draws it.
// Returns the height of the text, also when there is no painter to draw with.
int CDC::DrawText(LPCWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    if (!lpRect)
        return 0;
    QString text = ToQString(lpszString, nCount);
    if (!(nFormat & DT_NOPREFIX))
        text = StripPrefix(text);
    const QFontMetrics metrics(Font());
    const CRect rect(*lpRect);
    // Text without DT_WORDBREAK counts as a single line even if DT_SINGLELINE is not given, and
    // its line breaks turn into spaces.
    const bool singleLine = (nFormat & DT_SINGLELINE) || !(nFormat & DT_WORDBREAK);
    if (singleLine)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));

    // Only measures: the left and top edges stay, the right and bottom edges move, and nothing is
    // painted.
    if (nFormat & DT_CALCRECT) {
        if (singleLine) {
            lpRect->right = lpRect->left + metrics.horizontalAdvance(text);
            lpRect->bottom = lpRect->top + metrics.height();
            return metrics.height();
        }
        const int width = std::max(rect.Width(), 1);
        // The box is made very tall so that only the width limits the wrapping.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        // A word wider than the box can push the bounds past it, so the width is capped: in a box
        // of 200, bounds of 150 give 150 and bounds of 260 give 200.
        lpRect->right = lpRect->left + std::min(bounds.width(), width);
        lpRect->bottom = lpRect->top + bounds.height();
        return bounds.height();
    }

    int flags = 0;
    if (nFormat & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (nFormat & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment apply to single lines only; wrapped text starts at
    // the top.
    if (singleLine && (nFormat & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if (singleLine && (nFormat & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (!singleLine)
        flags |= Qt::TextWordWrap;
    // The text is shortened before its bounds are taken, so the opaque background and the returned
    // height fit what is drawn. End and word ellipsis are treated alike.
    if (singleLine && (nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)))
        text = metrics.elidedText(text, Qt::ElideRight, rect.Width());
    else if (singleLine && (nFormat & DT_PATH_ELLIPSIS))
        text = metrics.elidedText(text, Qt::ElideMiddle, rect.Width());

    const QRect target = ToQRect(rect);
    const QRect bounds = metrics.boundingRect(target, flags, text);
    if (!m_painter)
        return bounds.height();
    // The clip, pen and font set below are for this text only; restore() gives the painter back
    // the selected pen, the font and any earlier clip.
    m_painter->save();
    if (!(nFormat & DT_NOCLIP))
        m_painter->setClipRect(target, Qt::IntersectClip);
    // The background is filled behind the text's bounds, not the whole rectangle, and stays inside
    // the rectangle even with DT_NOCLIP.
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(bounds.intersected(target), ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->setFont(Font());
    m_painter->drawText(target, flags, text);
    m_painter->restore();
    return bounds.height();
}

BOOL CDC::TextOut(int x, int y, const std::wstring& text)
{
    return TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
}

BOOL CDC::TextOut(int x, int y, LPCWSTR lpszString, int nCount)
{
    if (!m_painter)
        return FALSE;
    // Unlike DrawText, '&' is not treated as a marker here and is drawn as it stands.
    const QString text = ToQString(lpszString, nCount);
    const QFontMetrics metrics(Font());
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    m_painter->save();
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(box, ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->setFont(Font());
    // Qt places text by its baseline while y is the top of the text, so the ascent is added: y 20
    // with an ascent of 12 draws at 32.
    m_painter->drawText(QPoint(x, y + metrics.ascent()), text);
    m_painter->restore();
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    // Only the stored position changes; LineTo starts from it.
    const CPoint previous = m_position;
    m_position = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_painter)
        return FALSE;
    const QPoint from(m_position.x, m_position.y);
    const QPoint to(x, y);
    if (from != to) {
        // A one-pixel line with flat caps leaves out the end with the greater coordinate
        // along its main axis; the platform leaves out the end point. A line running
        // towards smaller coordinates has the end point clipped off and its start drawn.
        const QPoint delta = to - from;
        // The longer axis decides, with a tie going to x. From (5,0) to (0,0) delta.x is -5, so
        // the line is reversed: pixel 0 is clipped off, pixel 5 is drawn as a point, and pixels 5
        // to 1 end up painted.
        const bool reversed = std::abs(delta.x()) >= std::abs(delta.y()) ? delta.x() < 0 : delta.y() < 0;
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        if (reversed && m_painter->pen().width() <= 1) {
            // A clip region cannot say "all but one pixel" by itself, so the end pixel is cut out
            // of a very large square. IntersectClip keeps the clip that is already in force.
            constexpr int kFar = 1 << 24;
            const QRegion everything(QRect(QPoint(-kFar, -kFar), QPoint(kFar, kFar)));
            m_painter->setClipRegion(everything.subtracted(QRegion(QRect(to, QSize(1, 1)))), Qt::IntersectClip);
            m_painter->drawPoint(from);
        }
        m_painter->drawLine(from, to);
        m_painter->restore();
    }
    // The position moves even when both points are equal and nothing was drawn, so chained calls
    // continue from the point asked for.
    m_position = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!m_painter || x2 <= x1 || y2 <= y1)
        return FALSE;
    const QRect rect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    // The inside is filled by hand over the full rectangle, so the outline below is drawn with no
    // brush.
    if (!m_brush->IsHollow())
        m_painter->fillRect(rect, ToQColor(m_brush->GetColor()));
    const QPen pen = m_pen->ToQPen();
    if (pen.style() != Qt::NoPen) {
        m_painter->save();
        m_painter->setBrush(Qt::NoBrush);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        // drawRect with a one-pixel pen covers one pixel more than the given width and height. For
        // x1 0 and x2 10 the width 10 is reduced to 9, and the outline lies on columns 0 to 9.
        m_painter->drawRect(rect.adjusted(0, 0, -1, -1));
        m_painter->restore();
    }
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    return lpRect ? Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!m_painter || x2 <= x1 || y2 <= y1)
        return FALSE;
    // The corner is x2 - 2 for the same reason as in Rectangle: one for the inclusive corner and
    // one for the outline's extra pixel. Outline and filling come from the pen and brush already
    // set on the painter.
    m_painter->drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 2, y2 - 2)));
    return TRUE;
}

BOOL CDC::Ellipse(LPCRECT lpRect)
{
    return lpRect ? Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // The source is read through its selected bitmap, not its painter, so a source without a
    // created bitmap gives FALSE.
    if (!m_painter || !pSrcDC || !pSrcDC->m_bitmap->IsCreated())
        return FALSE;
    // The source may still be painting into its pixmap; what it painted so far is drawn.
    m_painter->drawPixmap(QRect(x, y, nWidth, nHeight), pSrcDC->m_bitmap->Pixmap(), QRect(xSrc, ySrc, nWidth, nHeight));
    return TRUE;
}

// Returns the object selected before, so the caller can put it back. The context keeps only the
// pointer: the object must outlive its selection. Null changes nothing and returns null.
CPen* CDC::SelectObject(CPen* pPen)
{
    if (!pPen)
        return nullptr;
    CPen* previous = m_pen;
    m_pen = pPen;
    ApplyPen();
    return previous;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    if (!pBrush)
        return nullptr;
    CBrush* previous = m_brush;
    m_brush = pBrush;
    ApplyBrush();
    return previous;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    if (!pFont)
        return nullptr;
    CFont* previous = m_font;
    m_font = pFont;
    ApplyFont();
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    // Only a context set up by CreateCompatibleDC takes a bitmap; on others the selection is
    // refused and the painter stays.
    if (!pBitmap || !m_memory)
        return nullptr;
    CBitmap* previous = m_bitmap;
    // The painter on the old bitmap must be finished first: the old pixmap is then free for other
    // use, and selecting the same bitmap again does not put two painters on it.
    Release();
    m_bitmap = pBitmap;
    if (pBitmap->IsCreated()) {
        m_painter = new QPainter(&pBitmap->Pixmap());
        m_ownsPainter = true;
        // A new painter starts with Qt's defaults, so the objects already selected are applied
        // again.
        ApplyPen();
        ApplyBrush();
        ApplyFont();
    }
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    const COLORREF previous = m_textColor;
    m_textColor = crColor;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    const COLORREF previous = m_bkColor;
    m_bkColor = crColor;
    return previous;
}

int CDC::SetBkMode(int nBkMode)
{
    // An unknown mode is refused with 0 and the current mode stays.
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE)
        return 0;
    const int previous = m_bkMode;
    m_bkMode = nBkMode;
    return previous;
}

CSize CDC::GetTextExtent(const std::wstring& text) const
{
    return GetTextExtent(text.c_str(), static_cast<int>(text.size()));
}

CSize CDC::GetTextExtent(LPCWSTR lpszString, int nCount) const
{
    // Measures the text as given, '&' included, in a single line; the height is that of the font,
    // even for empty text.
    const QFontMetrics metrics(Font());
    return CSize(metrics.horizontalAdvance(ToQString(lpszString, nCount)), metrics.height());
}

int CDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex) {
    case BITSPIXEL:
        return 32;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kLogicalDpi;
    default:
        return 0;
    }
}

int CDC::SaveDC()
{
    // The painter's save is paired with the restore that RestoreDC makes for each entry it takes
    // off the stack.
    if (m_painter)
        m_painter->save();
    m_saved.push_back(State{m_pen, m_brush, m_font, m_textColor, m_bkColor, m_bkMode, m_position});
    // The number returned is the depth of the stack, so the first saved state is 1, the value
    // RestoreDC takes.
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    const int count = static_cast<int>(m_saved.size());
    // Negative values count back from the newest state: with three saved, -1 gives 3 + 1 - 1 = 3
    // and -3 gives 1. Results outside 1 to 3 are refused before anything changes.
    const int target = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
    if (target < 1 || target > count)
        return FALSE;
    // Takes off the target state and all saved after it: with three saved and target 2, states 3
    // and 2 go, and the values of state 2 remain in force.
    while (static_cast<int>(m_saved.size()) >= target) {
        const State state = m_saved.back();
        m_saved.pop_back();
        if (m_painter)
            m_painter->restore();
        m_pen = state.pen;
        m_brush = state.brush;
        m_font = state.font;
        m_textColor = state.textColor;
        m_bkColor = state.bkColor;
        m_bkMode = state.bkMode;
        m_position = state.position;
    }
    // Brings the painter in line with the objects now selected, whose settings may have changed
    // since they were saved.
    ApplyPen();
    ApplyBrush();
    ApplyFont();
    return TRUE;
}

CMemDC::CMemDC(CDC& target, const RECT& rect) : m_target(target), m_rect(rect)
{
    // At least one pixel each way, since a painter cannot start on a null pixmap.
    m_pixmap = QPixmap(std::max(m_rect.Width(), 1), std::max(m_rect.Height(), 1));
    m_pixmap.fill(Qt::white);
    auto* painter = new QPainter(&m_pixmap);
    // Callers draw in the target's coordinates.
    painter->translate(-m_rect.left, -m_rect.top);
    Attach(painter, true);
}

CMemDC::~CMemDC()
{
    // Painting must be finished before the pixmap is drawn onto the target. The target is held by
    // reference and has to outlive this object.
    Release();
    if (QPainter* painter = m_target.Painter(); painter && !m_rect.IsRectEmpty())
        painter->drawPixmap(m_rect.left, m_rect.top, m_pixmap);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    // The corners may come in any order: x1 10 and x2 0 give a region that starts at 0 and is 10
    // wide.
    m_region = QRegion(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QSize(std::abs(x2 - x1), std::abs(y2 - y1))));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return lpRect ? CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CRgn::DeleteObject()
{
    // An empty region counts as not created, so the answer is FALSE for a region made with zero
    // width or height.
    const BOOL was = m_region.isEmpty() ? FALSE : TRUE;
    m_region = QRegion();
    return was;
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

CPaintDC::CPaintDC(CWnd* pWnd)
{
    QWidget* widget = pWnd ? pWnd->GetWidget() : nullptr;
    if (!widget)
        return;
    // The context gets a painter only while the window has a paint rectangle set, and drawing is
    // then clipped to it. Otherwise rcPaint is the client area and drawing calls have no painter
    // to work with.
    if (pWnd->m_paintRect) {
        m_ps.rcPaint = *pWnd->m_paintRect;
        Attach(new QPainter(widget), true);
        Painter()->setClipRect(m_ps.rcPaint.left, m_ps.rcPaint.top, m_ps.rcPaint.right - m_ps.rcPaint.left,
                               m_ps.rcPaint.bottom - m_ps.rcPaint.top);
    } else {
        pWnd->GetClientRect(&m_ps.rcPaint);
    }
    m_ps.hdc = GetSafeHdc();
}
