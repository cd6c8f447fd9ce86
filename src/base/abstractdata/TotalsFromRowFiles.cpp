#include "base/abstractdata/TotalsFromRowFiles.h"

#include "base/abstractdata/RowFiles.h"

CTotalsFromRowFiles& CTotalsFromRowFiles::operator+=(const CRowFiles& row)
{
    const unsigned short type = row.GetType();
    if (type == CRowFiles::kTypeFolder) {
        ++m_ui64Folders;
        return *this;
    }
    if (type == CRowFiles::kTypeProject) {
        ++m_ui64Projects;
        return *this;
    }
    ++m_ui64Files;
    ++m_mapFilesPerType[type];
    // A missing or empty column reads as 0.
    m_ui64TotalSize += row.GetSizeAndType().m_ui64Size;
    m_ui64FolderLinks += row.GetFolderLinkCount();
    m_ui64ReferencedBy += row.GetReferencedByCount();
    m_ui64References += row.GetReferenceCount();
    m_ui64Keywords += row.GetColumn<unsigned int>(CRowFiles::eColKeywordCount);
    return *this;
}
