#include "base/abstractdata/ADFileManagerFileInfo.h"

#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/FileManagerPolicies.h"

std::wstring& KezAD::ADValueTraits<CFileManagerFileInfo>::GetText(std::wstring& out, const CFileManagerFileInfo& value)
{
    out.clear();
    if (value.m_pFileManager != nullptr && value.m_pFile != nullptr)
        value.m_pFileManager->GetFullPath(value.m_pFile, out, true);
    return out;
}

bool KezAD::ADValueTraits<CFileManagerFileInfo>::IsLess(const CFileManagerFileInfo& a, const CFileManagerFileInfo& b)
{
    std::wstring left;
    std::wstring right;
    GetText(left, a);
    GetText(right, b);
    return ADLesserDataUsingFileManager::CompareUtf16(left, right) < 0;
}

std::wostream& KezAD::ADValueTraits<CFileManagerFileInfo>::Write(std::wostream& os, const CFileManagerFileInfo& value)
{
    std::wstring text;
    return os << GetText(text, value);
}

std::wistream& KezAD::ADValueTraits<CFileManagerFileInfo>::Read(std::wistream& is, AD<CFileManagerFileInfo>&)
{
    std::wstring word;
    is >> word;
    return is;
}
