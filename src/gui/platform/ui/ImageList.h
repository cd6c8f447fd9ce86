#pragma once

#include "gui/platform/ui/ControlDefs.h"

#include <QIcon>
#include <QPixmap>

#include <functional>
#include <memory>
#include <vector>

class CDC;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_OVERLAYMASK = 0x0F00;

// Images of one size. Without ILC_MASK or ILC_COLOR32 the images are opaque, as on a
// 24-bit list; with ILC_MASK a mask colour given to Add becomes transparent.
class CImageList
{
public:
    // A deferred image, shared by the list and the icons made of it so it is drawn once.
    struct SDeferred
    {
        // Draws the image fitted to the list; emptied once it has.
        std::function<QPixmap()> make;
        QPixmap pixmap;
        QSize size;

        const QPixmap& Draw();
    };

    CImageList() = default;

    // Fails for a size that is not positive or a list already created.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    bool IsCreated() const { return m_created; }

    // A strip as wide as several images adds each of them; any other size is scaled to
    // the list's. Answers the index of the first image added, or -1.
    int Add(const QPixmap& pixmap);
    int Add(const QPixmap& pixmap, COLORREF crMask);
    // One image filled with the colour.
    int Add(COLORREF crFill);
    // One image that make draws when the image is first asked for (GetImage, Draw), so a
    // list of pictures that may never show costs nothing until one does; a null picture
    // then stays null. Answers its index, or -1.
    int AddDeferred(std::function<QPixmap()> make);
    BOOL Replace(int nImage, const QPixmap& pixmap);
    // -1 removes every image; later images move down by one.
    BOOL Remove(int nImage);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    BOOL GetIconSize(int& cx, int& cy) const;
    UINT GetFlags() const { return m_flags; }
    // A null pixmap for an index out of range.
    QPixmap GetImage(int nImage) const;
    // The image as an icon; one added by AddDeferred and not drawn yet is drawn when the icon
    // is first painted, so a button that never shows draws nothing. A null icon out of range.
    QIcon GetIcon(int nImage) const;
    // Makes an image one of the overlays 1 to 15 that items name in LVIS_OVERLAYMASK.
    BOOL SetOverlayImage(int nImage, int nOverlay);
    // The image of an overlay, -1 when none.
    int GetOverlayImage(int nOverlay) const;
    // Draws an image, and over it the overlay nStyle names with INDEXTOOVERLAYMASK.
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);

private:
    QPixmap Fit(const QPixmap& pixmap) const;
    static QPixmap Fit(const QPixmap& pixmap, int cx, int cy, UINT flags);

    // An image, or the deferred one while it has not been asked for.
    struct SImage
    {
        QPixmap pixmap;
        std::shared_ptr<SDeferred> deferred;
    };
    mutable std::vector<SImage> m_images;
    int m_cx = 0;
    int m_cy = 0;
    UINT m_flags = 0;
    bool m_created = false;
    int m_overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
