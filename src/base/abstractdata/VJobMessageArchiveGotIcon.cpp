#include "base/abstractdata/VJobMessageArchiveGotIcon.h"

#include "base/abstractdata/UUIDAndBitmap.h"

CVJobMessageArchiveGotIcon::~CVJobMessageArchiveGotIcon()
{
    for (SUUIDAndBitmap* pIcon : m_vecIcons)
        delete pIcon;
}
