#include "base/abstractdata/FilePathParts.h"

#include "base/utilities/TextConversion.h"

#include <unistd.h>

namespace {

const wchar_t kInvalidNameCharacters[] = L"/\\:|*\"?<>";

bool HasAnyOf(const std::wstring& text, const wchar_t* set)
{
    return text.find_first_of(set) != std::wstring::npos || text.find(L'\0') != std::wstring::npos;
}

} // namespace

SFilePathParts::SFilePathParts(const std::wstring& folder, const std::wstring& fileName, bool split) : m_Folder(folder)
{
    if (fileName.empty())
        return;
    if (split) {
        std::wstring extension;
        SplitAtLastDot(fileName, m_Name, extension);
        if (!extension.empty())
            m_Extension = extension;
    } else {
        m_Name = fileName;
    }
}

void SFilePathParts::SplitAtLastDot(const std::wstring& text, std::wstring& name, std::wstring& extension)
{
    const std::size_t dot = text.rfind(L'.');
    if (dot == std::wstring::npos) {
        name = text;
        extension.clear();
        return;
    }
    name = text.substr(0, dot);
    extension = text.substr(dot + 1);
}

bool SFilePathParts::IsInvalidExtension(const std::wstring& text)
{
    return text.find(L'.') != std::wstring::npos || HasAnyOf(text, kInvalidNameCharacters);
}

bool SFilePathParts::IsInvalidName(const std::wstring& text)
{
    return text.empty() || HasAnyOf(text, kInvalidNameCharacters);
}

bool SFilePathParts::HasInvalidPathCharacters(const std::wstring& path)
{
    if (path.find(L'\\') != std::wstring::npos || path.find(L'\0') != std::wstring::npos)
        return true;
    // Segments after the leading '/': none empty, none "." or "..".
    std::size_t start = path.empty() || path[0] != L'/' ? 0 : 1;
    if (start == path.size())
        return false;
    for (;;) {
        const std::size_t end = path.find(L'/', start);
        const std::wstring_view segment =
            std::wstring_view(path).substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (segment.empty() || segment == L"." || segment == L"..")
            return true;
        if (end == std::wstring::npos)
            return false;
        start = end + 1;
    }
}

bool SFilePathParts::IsValidFolder(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.back() == L'/')
        return false;
    return !HasInvalidPathCharacters(path);
}

bool SFilePathParts::IsValid(const SFilePathParts* path, bool allowNoExtension)
{
    if (path == nullptr)
        return false;
    if (path->m_Extension.empty() ? !allowNoExtension : IsInvalidExtension(path->m_Extension))
        return false;
    if (IsInvalidName(path->m_Name))
        return false;
    if (path->m_Extension.empty() && (path->m_Name == L"." || path->m_Name == L".."))
        return false;
    return IsValidFolder(path->m_Folder);
}

bool SFilePathParts::ComposeFileName(std::wstring& out, const std::wstring& name, const std::wstring& extension,
                                     bool allowEmptyExtension)
{
    out.clear();
    if (IsInvalidName(name))
        return false;
    if (extension.empty() ? !allowEmptyExtension : IsInvalidExtension(extension))
        return false;
    std::wstring composed = name;
    if (!extension.empty()) {
        composed += L'.';
        composed += extension;
    }
    if (composed == L"." || composed == L"..")
        return false;
    out = std::move(composed);
    return true;
}

bool SFilePathParts::BuildFullPath(std::wstring& out, const std::wstring& folder, const std::wstring& name,
                                   const std::wstring& extension, bool allowEmptyExtension)
{
    out.clear();
    if (!IsValidFolder(folder))
        return false;
    std::wstring fileName;
    if (!ComposeFileName(fileName, name, extension, allowEmptyExtension))
        return false;
    out = folder;
    if (out.back() != L'/')
        out += L'/';
    out += fileName;
    return true;
}

std::wstring SFilePathParts::GetFullPath() const
{
    std::wstring out;
    BuildFullPath(out, m_Folder, m_Name, m_Extension, true);
    return out;
}

std::wstring SFilePathParts::GetFileName() const
{
    std::wstring out;
    ComposeFileName(out, m_Name, m_Extension, true);
    return out;
}

bool SFilePathParts::SetFileName(const std::wstring& fileName, bool split, std::wstring* composedOut)
{
    std::wstring name;
    std::wstring extension;
    if (split)
        SplitAtLastDot(fileName, name, extension);
    else
        name = fileName;

    m_Name = name;
    if (split)
        m_Extension = extension;

    if (composedOut)
        ComposeFileName(*composedOut, m_Name, m_Extension, true);

    const bool extensionValid = !split || m_Extension.empty() || !IsInvalidExtension(m_Extension);
    const bool namesEntry = !(m_Extension.empty() && (m_Name == L"." || m_Name == L".."));
    return extensionValid && !IsInvalidName(m_Name) && namesEntry;
}

bool SFilePathParts::SetFullPath(const std::wstring& fullPath, bool split, std::wstring* fullPathOut)
{
    if (fullPath.empty()) {
        m_Folder.clear();
        m_Name.clear();
        m_Extension.clear();
        if (fullPathOut)
            fullPathOut->clear();
        return false;
    }

    std::wstring fileName;
    const std::size_t separator = fullPath.find_last_of(L"/\\");
    if (separator == std::wstring::npos) {
        m_Folder = fullPath;
        fileName = fullPath;
    } else {
        m_Folder = fullPath.substr(0, separator);
        // A file directly in the root keeps the root as its folder.
        if (m_Folder.empty() && fullPath[0] == L'/')
            m_Folder = L"/";
        fileName = fullPath.substr(separator + 1);
    }

    const bool folderValid = IsValidFolder(m_Folder);
    const bool nameValid = SetFileName(fileName, split, nullptr);
    if (fullPathOut)
        BuildFullPath(*fullPathOut, m_Folder, m_Name, m_Extension, true);
    return folderValid && nameValid;
}

bool SFilePathParts::Exists(bool* writableOut) const
{
    if (!m_Extension.empty() && IsInvalidExtension(m_Extension))
        return false;
    if (IsInvalidName(m_Name) || !IsValidFolder(m_Folder))
        return false;
    const std::wstring fullPath = GetFullPath();
    if (fullPath.empty())
        return false;
    const std::string path = kez::utils::WideToUtf8(fullPath);
    if (::access(path.c_str(), F_OK) != 0)
        return false;
    if (writableOut)
        *writableOut = ::access(path.c_str(), W_OK) == 0;
    return true;
}
