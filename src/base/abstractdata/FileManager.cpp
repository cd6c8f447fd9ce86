#include "base/abstractdata/FileManager.h"

#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"

#include <algorithm>
#include <cstdint>
#include <vector>

CFileManager::CFileManager(const std::wstring& rootPath, wchar_t separator)
{
    SetSeparator(separator);
    SetRootPath(rootPath);
}

CFileManager::~CFileManager()
{
    Clear();
    DestroyLeftoverDirectories();
}

void CFileManager::SetSeparator(wchar_t separator)
{
    bool valid = true;
    if (!m_Files.empty() || !m_Directories.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        valid = false;
    }
    if (!m_RootPath.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        valid = false;
    }
    if (separator != L'/' && separator != L'\\') {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        valid = false;
    }
    if (valid)
        m_chSeparator = separator;
}

void CFileManager::SetRootPath(const std::wstring& rootPath)
{
    bool valid = true;
    if (!m_Files.empty() || !m_Directories.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        valid = false;
    }
    if (!rootPath.empty() && rootPath.back() != m_chSeparator) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        valid = false;
    }
    if (valid)
        m_RootPath = rootPath;
}

bool CFileManager::GetRelativePart(const std::wstring& path, std::wstring_view& rest) const
{
    if (path.size() < m_RootPath.size())
        return false;
    rest = std::wstring_view(path).substr(m_RootPath.size());
    return true;
}

std::pair<const CFileManagerFile*, bool> CFileManager::AddFile(const std::wstring& path)
{
    std::wstring_view rest;
    if (!GetRelativePart(path, rest))
        return {nullptr, false};

    const CFileManagerDirectory* pCurrent = nullptr;
    bool created = false;
    std::size_t start = 0;
    for (std::size_t pos = rest.find(m_chSeparator); pos != std::wstring_view::npos;
         start = pos + 1, pos = rest.find(m_chSeparator, start)) {
        const std::wstring_view name = rest.substr(start, pos - start);
        if (!created) {
            const std::u16string units = CFileManagerFile::ToUnits(name);
            const auto found = m_Directories.find(CFileManagerFile::SKey{pCurrent, units});
            if (found != m_Directories.end()) {
                pCurrent = &*found;
                continue;
            }
            // Nothing can exist below a directory made now: the rest of the path is made
            // without looking it up.
            created = true;
        }
        pCurrent = &*m_Directories.emplace(pCurrent, name).first;
    }

    const std::wstring_view fileName = rest.substr(start);
    const std::u16string units = CFileManagerFile::ToUnits(fileName);
    const CFileManagerFile::SKey key{pCurrent, units};
    const auto hint = m_Files.lower_bound(key);
    if (hint != m_Files.end() && !CFileManagerFile::IsKeyLess(key, hint->GetKey()))
        return {&*hint, false};
    return {&*m_Files.emplace_hint(hint, pCurrent, fileName), true};
}

const CFileManagerFile* CFileManager::FindFile(const std::wstring& path) const
{
    std::wstring_view rest;
    if (!GetRelativePart(path, rest))
        return nullptr;

    const CFileManagerDirectory* pCurrent = nullptr;
    std::size_t start = 0;
    for (std::size_t pos = rest.find(m_chSeparator); pos != std::wstring_view::npos;
         start = pos + 1, pos = rest.find(m_chSeparator, start)) {
        const std::u16string units = CFileManagerFile::ToUnits(rest.substr(start, pos - start));
        const auto found = m_Directories.find(CFileManagerFile::SKey{pCurrent, units});
        if (found == m_Directories.end())
            return nullptr;
        pCurrent = &*found;
    }
    const std::u16string units = CFileManagerFile::ToUnits(rest.substr(start));
    const auto found = m_Files.find(CFileManagerFile::SKey{pCurrent, units});
    return found == m_Files.end() ? nullptr : &*found;
}

bool CFileManager::RemoveFile(const CFileManagerFile* pFile)
{
    if (!pFile)
        return false;
    const auto found = m_Files.find(pFile->GetKey());
    if (found == m_Files.end())
        return false;
    const CFileManagerDirectory* pDirectory = found->GetDirectory();
    m_Files.erase(found);
    PruneDirectories(pDirectory);
    return true;
}

bool CFileManager::IsMember(const CFileManagerDirectory* pDirectory) const
{
    const auto found = m_Directories.find(pDirectory->GetKey());
    return found != m_Directories.end() && &*found == pDirectory;
}

void CFileManager::PruneDirectories(const CFileManagerDirectory* pDirectory)
{
    while (pDirectory && pDirectory->GetReferenceCount() == 0) {
        const auto found = m_Directories.find(pDirectory->GetKey());
        if (found == m_Directories.end() || &*found != pDirectory)
            return;
        const CFileManagerDirectory* pParent = pDirectory->GetDirectory();
        m_Directories.erase(found);
        pDirectory = pParent;
    }
}

bool CFileManager::GetFullPath(const CFileManagerFile* pFile, std::wstring& out, bool withRootPath) const
{
    out.clear();
    if (!pFile)
        return false;

    std::vector<const CFileManagerDirectory*> directories;
    directories.reserve(20);
    for (const CFileManagerDirectory* pDirectory = pFile->GetDirectory(); pDirectory && IsMember(pDirectory);
         pDirectory = pDirectory->GetDirectory())
        directories.push_back(pDirectory);

    if (withRootPath)
        out = m_RootPath;
    for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
        (*it)->AppendNameTo(out);
        out.push_back(m_chSeparator);
    }
    pFile->AppendNameTo(out);
    return true;
}

std::wstring CFileManager::GetFullPath(const CFileManagerFile* pFile, bool withRootPath) const
{
    std::wstring out;
    GetFullPath(pFile, out, withRootPath);
    return out;
}

void CFileManager::Clear()
{
    for (auto it = m_Files.begin(); it != m_Files.end();) {
        const CFileManagerDirectory* pDirectory = it->GetDirectory();
        it = m_Files.erase(it);
        PruneDirectories(pDirectory);
    }
    // A directory whose last outside copy went after its files were removed lingers with
    // no references; only directories still referred to count as left behind.
    for (bool erased = true; erased;) {
        erased = false;
        for (auto it = m_Directories.begin(); it != m_Directories.end();) {
            if (it->GetReferenceCount() == 0) {
                it = m_Directories.erase(it);
                erased = true;
            } else {
                ++it;
            }
        }
    }
    if (!m_Directories.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    m_RootPath.clear();
}

void CFileManager::DestroyLeftoverDirectories()
{
    if (m_Directories.empty())
        return;
    // Deepest first, so no directory outlives the parent it still refers to.
    std::vector<std::pair<std::size_t, const CFileManagerDirectory*>> byDepth;
    byDepth.reserve(m_Directories.size());
    for (const CFileManagerDirectory& directory : m_Directories) {
        std::size_t depth = 0;
        for (const CFileManagerDirectory* p = directory.GetDirectory(); p; p = p->GetDirectory())
            ++depth;
        byDepth.emplace_back(depth, &directory);
    }
    std::sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : byDepth)
        m_Directories.erase(m_Directories.find(entry.second->GetKey()));
}

std::wstring CFileManager::GetDebugString() const
{
    std::uint64_t fileNames = 0;
    for (const CFileManagerFile& file : m_Files)
        fileNames += file.GetNameStorageSize();
    std::uint64_t directoryNames = 0;
    for (const CFileManagerDirectory& directory : m_Directories)
        directoryNames += directory.GetNameStorageSize();

    const std::uint64_t fileCount = m_Files.size();
    const std::uint64_t directoryCount = m_Directories.size();
    const std::uint64_t filesFixed = fileCount * kFileEntryCost;
    const std::uint64_t files = filesFixed + fileNames;
    const std::uint64_t directoriesFixed = directoryCount * kDirectoryEntryCost;
    const std::uint64_t directories = directoriesFixed + directoryNames;

    const auto Bytes = [](std::uint64_t count) {
        return KezUtilities::FormatByteSize(static_cast<std::int64_t>(count));
    };
    std::wstring text = L"CFileManager::GetDebugString:\n\t";
    text += L"No of files = [" + std::to_wstring(fileCount) + L"]\n\t";
    text += L"Sizeof of 'CFileManagerFile' = [" + std::to_wstring(sizeof(CFileManagerFile)) + L"]\n\t";
    text += L"Bytes used by files without strings = [" + Bytes(filesFixed) + L"]\n\t";
    text += L"Bytes used by files = [" + Bytes(files) + L"]\n\t";
    text += L"No of directories = [" + std::to_wstring(directoryCount) + L"]\n\t";
    text += L"Sizeof of 'CFileManagerDirectory' = [" + std::to_wstring(sizeof(CFileManagerDirectory)) + L"]\n\t";
    text += L"Bytes used by directories without strings = [" + Bytes(directoriesFixed) + L"]\n\t";
    text += L"Bytes used by directories = [" + Bytes(directories) + L"]\n\t";
    text += L"Bytes used TOTAL = [" + Bytes(files + directories) + L"]\n\n";
    return text;
}
