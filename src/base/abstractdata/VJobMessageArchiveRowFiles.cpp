#include "base/abstractdata/VJobMessageArchiveRowFiles.h"

#include "base/abstractdata/RowFiles.h"

void CVJobMessageArchiveRowFiles::ClearRows()
{
    for (CRowFiles* pRow : m_vecRows)
        delete pRow;
    m_vecRows.clear();
}
