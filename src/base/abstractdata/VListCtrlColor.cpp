#include "base/abstractdata/VListCtrlColor.h"

CVListCtrlColor::CVListCtrlColor(unsigned long color, bool hasColor)
{
    if (hasColor)
        AddColumn(kColorColumn, color);
}
