/*
 * Builds the three-column key of a disk file, either by splitting a path or by cleaning three
 * given parts, joins it back into a path and streams it through an archive. The columns carry the
 * state: both constructors fill all three, and GetFullPath and Serialize read them back. Serialize
 * writes a count before the entries, so loading knows when to stop.
 */
#include "base/abstractdata/RowExternalFile.h"

#include "base/platform/win/Archive.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/StringUtilities.h"

namespace {

bool IsPathSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

} // namespace

const CRowExternalFilePrimaryKey::CKey& CRowExternalFilePrimaryKey::GetKey()
{
    // Built on the first call and shared by later callers, so the returned reference stays valid.
    static const CKey s_key;
    return s_key;
}

CRowExternalFilePrimaryKey::CRowExternalFilePrimaryKey(const std::wstring& path)
{
    std::wstring directory;
    std::wstring rest = path;
    // i is one past the tested character, so the unsigned counter ends at 0 without wrapping. For
    // "C:\docs\a.b\c.tar.gz" the loop leaves "C:\docs\a.b" and "c.tar.gz", and the split at the
    // dot then gives "c.tar" and "gz".
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) {
            directory = path.substr(0, i - 1);
            rest = path.substr(i);
            break;
        }
    }
    std::wstring fileName = rest;
    std::wstring extension;
    const std::size_t dot = rest.rfind(L'.');
    if (dot != std::wstring::npos) {
        fileName = rest.substr(0, dot);
        extension = rest.substr(dot + 1);
    }
    AddColumn(eColDirectory, directory);
    AddColumn(eColFileName, fileName);
    AddColumn(eColExtension, extension);
}

CRowExternalFilePrimaryKey::CRowExternalFilePrimaryKey(const std::wstring& directory, const std::wstring& fileName,
                                                       const std::wstring& extension)
{
    std::wstring cleanDirectory = kez::utils::UpToLastOf(directory, L".\\/");
    std::wstring cleanFileName = kez::utils::UpToLastOf(fileName, L"\\/");
    std::wstring cleanExtension = kez::utils::UpToLastOf(extension, L".\\/");
    ReplaceInvalidFileNameChars(cleanDirectory, std::wstring(), true);
    ReplaceInvalidFileNameChars(cleanFileName, std::wstring(), false);
    ReplaceInvalidFileNameChars(cleanExtension, std::wstring(), false);
    AddColumn(eColDirectory, cleanDirectory);
    AddColumn(eColFileName, cleanFileName);
    AddColumn(eColExtension, cleanExtension);
}

CRowExternalFilePrimaryKey::~CRowExternalFilePrimaryKey() = default;

CRowExternalFile::~CRowExternalFile() = default;

void CRowExternalFile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DWORD count = 0;
        for (const auto& [id, holder] : *this) {
            // This test must match the one in the second loop, or the count would disagree with
            // the entries that follow it.
            if (holder != nullptr && !holder->IsNull())
                ++count;
        }
        ar << count;
        for (const auto& [id, holder] : *this) {
            if (holder == nullptr || holder->IsNull())
                continue;
            std::wstring text;
            ar << static_cast<DWORD>(id);
            ar << holder->GetText(text);
        }
        return;
    }

    RemoveAll();
    DWORD count = 0;
    ar >> count;
    for (DWORD i = 0; i < count; ++i) {
        DWORD id = 0;
        ar >> id;
        if (id != eColDirectory && id != eColFileName && id != eColExtension)
            throw CArchiveException(CArchiveException::badSchema);
        std::wstring text;
        ar >> text;
        AddColumn(id, text);
    }
}

std::wstring CRowExternalFilePrimaryKey::GetFullPath() const
{
    std::wstring path = GetDirectory();
    // "C:\docs", "a" and "txt" give "C:\docs/a.txt"; an empty directory adds no leading slash.
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    path += GetFileName();
    const std::wstring extension = GetExtension();
    if (!extension.empty())
        path += L'.' + extension;
    return path;
}
