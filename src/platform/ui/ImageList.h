#pragma once

#include "platform/ui/ControlDefs.h"

#include <QPixmap>

#include <vector>

// Images of one size. Without ILC_MASK or ILC_COLOR32 the images are opaque, as on a
// 24-bit list; with ILC_MASK a mask colour given to Add becomes transparent.
class CImageList
{
public:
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
    BOOL Replace(int nImage, const QPixmap& pixmap);
    // -1 removes every image; later images move down by one.
    BOOL Remove(int nImage);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    BOOL GetIconSize(int& cx, int& cy) const;
    UINT GetFlags() const { return m_flags; }
    // A null pixmap for an index out of range.
    QPixmap GetImage(int nImage) const;

private:
    QPixmap Fit(const QPixmap& pixmap) const;

    std::vector<QPixmap> m_images;
    int m_cx = 0;
    int m_cy = 0;
    UINT m_flags = 0;
    bool m_created = false;
};
