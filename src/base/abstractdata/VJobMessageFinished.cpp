#include "base/abstractdata/VJobMessageFinished.h"

#include "base/abstractdata/VJobUserData.h"

CVJobMessageFinished::~CVJobMessageFinished()
{
    if (m_pUserData && m_pUserData->m_bDeleteWithOwner)
        delete m_pUserData;
    m_pUserData = nullptr;
}
