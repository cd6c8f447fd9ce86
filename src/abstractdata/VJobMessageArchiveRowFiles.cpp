/*
 * Deletes the message's rows and empties the list afterwards.
 */
#include "abstractdata/VJobMessageArchiveRowFiles.h"

#include "abstractdata/RowFiles.h"

void CVJobMessageArchiveRowFiles::ClearRows()
{
    for (CRowFiles* pRow : m_vecRows)
        delete pRow;
    // Without this, a second call would delete the same rows again.
    m_vecRows.clear();
}
