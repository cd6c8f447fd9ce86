/*
 * Destroying the message deletes the icons still listed in m_vecIcons.
 */
#include "abstractdata/VJobMessageArchiveGotIcon.h"

#include "abstractdata/UUIDAndBitmap.h"

CVJobMessageArchiveGotIcon::~CVJobMessageArchiveGotIcon()
{
    for (SUUIDAndBitmap* pIcon : m_vecIcons)
        delete pIcon;
}
