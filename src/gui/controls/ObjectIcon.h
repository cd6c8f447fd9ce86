#pragma once

#include "base/platform/dbcommon/VPBM.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <vector>

class CBitmap;

// Draws an object's icon: its stored small icon, or the mime-type icon of its kind when it has none,
// with the marks of its state in the corners: checked out at the top left, locked at the top
// right, listed in several folders at the bottom left, an expiration date at the bottom right.
namespace KezObjectIcon {

enum class EMark
{
    checkedOut,
    locked,
    multiLinked,
    expires,
};

struct SMarks
{
    bool checkedOut = false;
    bool locked = false;
    bool multiLinked = false;
    bool expires = false;
};

// The small-icon index of an object type in the shared list of tree icons: 6 folder,
// 18 project, file types from 40 on in blocks of eight.
int TreeImageOfType(std::uint32_t typeId);
// The picture resources of the shared list of tree icons, in the order of their indexes;
// overlays 1-3 are images 3-5.
const std::vector<unsigned>& TreeIconIds();

// Where a mark sits on an icon of that size, and the colour that fills it.
QRect MarkRect(EMark mark, int cx, int cy);
QColor MarkColour(EMark mark);

// The bitmap as an image; a null image for an empty bitmap.
QImage ToImage(const CVPBM& icon);
// icon may be null or empty: the kind's icon of type is drawn then.
QPixmap Draw(const CVPBM* icon, std::uint16_t type, const SMarks& marks, int cx, int cy);
// Draw for icon data as records carry it (CVIconData); data that is no icon counts as none.
QPixmap DrawFromData(const std::vector<std::uint8_t>& iconData, std::uint16_t type, const SMarks& marks, int cx,
                     int cy);
// Draw into bitmap; false when nothing could be drawn.
bool CreateObjectIconBitmap(const std::vector<std::uint8_t>& iconData, std::uint16_t type, const SMarks& marks, int cx,
                            int cy, CBitmap& bitmap);

} // namespace KezObjectIcon
