#include "base/abstractdata/FileManagerDirectory.h"

#include "base/utilities/KezDebug.h"

CFileManagerDirectory::CFileManagerDirectory(const CFileManagerDirectory* pDirectory, std::wstring_view name)
    : CFileManagerFile(pDirectory, name)
{
}

CFileManagerDirectory::~CFileManagerDirectory()
{
    if (m_uiReferenceCount != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
}

void CFileManagerDirectory::AddReference() const
{
    ++m_uiReferenceCount;
}

void CFileManagerDirectory::ReleaseReference() const
{
    if (m_uiReferenceCount == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return;
    }
    --m_uiReferenceCount;
}
