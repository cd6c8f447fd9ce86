#include "base/abstractdata/VJobMessageArchiveGotHierarchy.h"

#include "base/abstractdata/RowFiles.h"

CVJobMessageArchiveGotHierarchy::CVHierarchy::~CVHierarchy()
{
    delete m_pRow;
    for (CRowFiles* pRow : m_vecOthers)
        delete pRow;
    // The levels above are freed one after the other, so a deep archive tree cannot
    // exhaust the stack.
    CVHierarchy* pLevel = m_pParent;
    m_pParent = nullptr;
    while (pLevel) {
        CVHierarchy* pNext = pLevel->m_pParent;
        pLevel->m_pParent = nullptr;
        delete pLevel;
        pLevel = pNext;
    }
}

CVJobMessageArchiveGotHierarchy::~CVJobMessageArchiveGotHierarchy()
{
    delete m_pHierarchy;
}
