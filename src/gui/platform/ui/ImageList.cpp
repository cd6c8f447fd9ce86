/*
 * Keeps equally sized pictures, each stored either as a finished pixmap or as a function that
 * draws it later. Create fixes the size and flags, and pictures added or replaced pass through Fit
 * to match them. A deferred picture lives in an SDeferred shared between its list entry and the
 * icons made of it, so whichever is asked first draws it and the others reuse the result. Draw
 * paints an entry and then the overlay its style selects.
 */
#include "gui/platform/ui/ImageList.h"

#include "gui/platform/ui/DeferredIcon.h"
#include "gui/platform/ui/Gdi.h"

#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <utility>

namespace {

QColor FromColorRef(COLORREF color)
{
    // A COLORREF holds red in its lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace

const QPixmap& CImageList::SDeferred::Draw()
{
    // The exchange empties make before the call, so the function runs once and is released with
    // what it captured. A null result is kept too and not drawn again.
    if (make)
        pixmap = std::exchange(make, {})();
    return pixmap;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    if (m_created || cx <= 0 || cy <= 0)
        return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_flags = nFlags;
    m_images.clear();
    if (nInitial > 0)
        m_images.reserve(static_cast<std::size_t>(nInitial));
    m_created = true;
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_created)
        return FALSE;
    // Icons made of deferred images hold their own share of the SDeferred and can still draw after
    // this.
    m_images.clear();
    m_created = false;
    return TRUE;
}

QPixmap CImageList::Fit(const QPixmap& pixmap) const
{
    return Fit(pixmap, m_cx, m_cy, m_flags);
}

QPixmap CImageList::Fit(const QPixmap& pixmap, int cx, int cy, UINT flags)
{
    QPixmap fitted = pixmap.size() == QSize(cx, cy)
                         ? pixmap
                         : pixmap.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The colour depth is a value within ILC_COLORMASK rather than a single bit, hence the
    // comparison.
    const bool keepsAlpha = (flags & ILC_MASK) || (flags & ILC_COLORMASK) == ILC_COLOR32;
    if (!keepsAlpha && fitted.hasAlphaChannel())
        fitted = QPixmap::fromImage(fitted.toImage().convertToFormat(QImage::Format_RGB32));
    return fitted;
}

int CImageList::Add(const QPixmap& pixmap)
{
    if (!m_created || pixmap.isNull())
        return -1;
    const int first = GetImageCount();
    // On a 16 by 16 list a 48 by 16 picture is cut into three images, while a 40 by 16 one, not a
    // whole multiple, is squeezed into one.
    if (pixmap.height() == m_cy && pixmap.width() > m_cx && pixmap.width() % m_cx == 0) {
        for (int x = 0; x < pixmap.width(); x += m_cx)
            m_images.push_back({Fit(pixmap.copy(x, 0, m_cx, m_cy)), {}});
    } else {
        m_images.push_back({Fit(pixmap), {}});
    }
    return first;
}

int CImageList::AddDeferred(std::function<QPixmap()> make)
{
    if (!m_created || !make)
        return -1;
    auto deferred = std::make_shared<SDeferred>();
    // The function captures copies and calls the static Fit, so it does not refer to the list and
    // an icon can run it after the list is gone.
    deferred->size = QSize(m_cx, m_cy);
    // Fitted with the list's size and flags of now, as Add fits.
    deferred->make = [make = std::move(make), cx = m_cx, cy = m_cy, flags = m_flags] {
        const QPixmap drawn = make();
        return drawn.isNull() ? drawn : Fit(drawn, cx, cy, flags);
    };
    m_images.push_back({QPixmap(), std::move(deferred)});
    return GetImageCount() - 1;
}

int CImageList::Add(const QPixmap& pixmap, COLORREF crMask)
{
    if (!(m_flags & ILC_MASK) || pixmap.isNull())
        return Add(pixmap);
    QPixmap masked = pixmap;
    // Pixels of exactly the mask colour become transparent. The mask is set on a copy, so the
    // caller's pixmap stays as it was.
    masked.setMask(pixmap.createMaskFromColor(FromColorRef(crMask), Qt::MaskInColor));
    return Add(masked);
}

int CImageList::Add(COLORREF crFill)
{
    if (!m_created)
        return -1;
    QPixmap filled(m_cx, m_cy);
    filled.fill(FromColorRef(crFill));
    return Add(filled);
}

BOOL CImageList::Replace(int nImage, const QPixmap& pixmap)
{
    if (!m_created || nImage < 0 || nImage >= GetImageCount() || pixmap.isNull())
        return FALSE;
    // This also drops a deferred picture still waiting in the entry; icons made of it earlier go
    // on showing the old one.
    m_images[static_cast<std::size_t>(nImage)] = {Fit(pixmap), {}};
    return TRUE;
}

BOOL CImageList::Remove(int nImage)
{
    if (!m_created)
        return FALSE;
    if (nImage == -1) {
        m_images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    m_images.erase(m_images.begin() + nImage);
    return TRUE;
}

BOOL CImageList::GetIconSize(int& cx, int& cy) const
{
    if (!m_created)
        return FALSE;
    cx = m_cx;
    cy = m_cy;
    return TRUE;
}

QPixmap CImageList::GetImage(int nImage) const
{
    if (nImage < 0 || nImage >= GetImageCount())
        return QPixmap();
    // Asking for a deferred image changes its entry, which is why m_images is mutable. The entry
    // takes over the pixmap and gives up its share of the SDeferred.
    SImage& image = m_images[static_cast<std::size_t>(nImage)];
    if (image.deferred)
        image.pixmap = std::exchange(image.deferred, {})->Draw();
    return image.pixmap;
}

QIcon CImageList::GetIcon(int nImage) const
{
    if (nImage < 0 || nImage >= GetImageCount())
        return QIcon();
    const SImage& image = m_images[static_cast<std::size_t>(nImage)];
    // An icon may have drawn the picture already, leaving make empty while the entry still holds
    // the SDeferred; GetImage below then collects the finished pixmap.
    if (image.deferred && image.deferred->make)
        return kez::ui::DeferredIcon({image.deferred->size},
                                     [deferred = image.deferred] { return QIcon(deferred->Draw()); });
    const QPixmap pixmap = GetImage(nImage);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

BOOL CImageList::SetOverlayImage(int nImage, int nOverlay)
{
    // An nImage of -1 is accepted and clears the overlay. Slot 0 is refused because overlay 0 in a
    // draw style means none.
    if (!m_created || nOverlay < 1 || nOverlay > 15 || nImage < -1 || nImage >= GetImageCount())
        return FALSE;
    m_overlays[nOverlay] = nImage;
    return TRUE;
}

int CImageList::GetOverlayImage(int nOverlay) const
{
    return nOverlay >= 1 && nOverlay <= 15 ? m_overlays[nOverlay] : -1;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    QPainter* painter = pDC ? pDC->Painter() : nullptr;
    if (!painter || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    painter->drawPixmap(pt.x, pt.y, GetImage(nImage));
    // A style of 0x0200 selects overlay 2; without overlay bits the number is 0, for which
    // GetOverlayImage answers -1.
    const int overlay = GetOverlayImage(static_cast<int>((nStyle & ILD_OVERLAYMASK) >> 8));
    if (overlay >= 0)
        painter->drawPixmap(pt.x, pt.y, GetImage(overlay));
    return TRUE;
}
