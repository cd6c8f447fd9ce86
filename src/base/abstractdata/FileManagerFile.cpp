#include "base/abstractdata/FileManagerFile.h"

#include "base/abstractdata/FileManagerDirectory.h"

#include <algorithm>
#include <functional>

CFileManagerFile::CFileManagerFile(const CFileManagerDirectory* pDirectory, std::wstring_view name)
    : m_pDirectory(pDirectory)
{
    AssignName(ToUnits(name));
    if (m_pDirectory)
        m_pDirectory->AddReference();
}

CFileManagerFile::CFileManagerFile(const CFileManagerFile& other) : m_pDirectory(other.m_pDirectory)
{
    AssignName(other.GetNameUnits());
    if (m_pDirectory)
        m_pDirectory->AddReference();
}

CFileManagerFile& CFileManagerFile::operator=(const CFileManagerFile& other)
{
    if (this == &other)
        return *this;
    AssignName(other.GetNameUnits());
    // Take the new reference first: when both name the same directory, releasing first
    // could drop its count to zero for a moment.
    if (other.m_pDirectory)
        other.m_pDirectory->AddReference();
    ReleaseDirectory();
    m_pDirectory = other.m_pDirectory;
    return *this;
}

CFileManagerFile::~CFileManagerFile()
{
    ReleaseDirectory();
    FreeName();
}

void CFileManagerFile::ReleaseDirectory()
{
    if (m_pDirectory) {
        m_pDirectory->ReleaseReference();
        m_pDirectory = nullptr;
    }
}

std::u16string_view CFileManagerFile::GetNameUnits() const
{
    if (!m_pName)
        return {};
    const std::size_t length = static_cast<std::size_t>(m_pName[0]) | (static_cast<std::size_t>(m_pName[1]) << 16);
    return std::u16string_view(m_pName + 2, length);
}

std::wstring CFileManagerFile::GetName() const
{
    return FromUnits(GetNameUnits());
}

void CFileManagerFile::AppendNameTo(std::wstring& out) const
{
    AppendUnits(out, GetNameUnits());
}

std::size_t CFileManagerFile::GetNameStorageSize() const
{
    return m_pName ? (GetNameUnits().size() + 2) * sizeof(char16_t) : 0;
}

bool CFileManagerFile::operator==(const CFileManagerFile& other) const
{
    return m_pDirectory == other.m_pDirectory && GetNameUnits() == other.GetNameUnits();
}

bool CFileManagerFile::IsKeyLess(const SKey& a, const SKey& b)
{
    if (a.pDirectory != b.pDirectory)
        return std::less<const CFileManagerDirectory*>()(a.pDirectory, b.pDirectory);
    return a.name < b.name;
}

void CFileManagerFile::AssignName(std::u16string_view units)
{
    if (m_pName && units.data() == m_pName + 2)
        return;
    FreeName();
    if (units.empty())
        return;
    // A segment is never near 4 G units; longer input keeps its first 4 G units.
    const std::size_t length = std::min<std::size_t>(units.size(), 0xFFFFFFFFu);
    m_pName = new char16_t[length + 2];
    m_pName[0] = static_cast<char16_t>(length & 0xFFFF);
    m_pName[1] = static_cast<char16_t>(length >> 16);
    std::copy_n(units.data(), length, m_pName + 2);
}

void CFileManagerFile::FreeName()
{
    delete[] m_pName;
    m_pName = nullptr;
}

std::u16string CFileManagerFile::ToUnits(std::wstring_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t ch : text) {
        const auto codePoint = static_cast<std::uint32_t>(ch);
        if (codePoint < 0x10000) {
            units.push_back(static_cast<char16_t>(codePoint));
        } else if (codePoint <= 0x10FFFF) {
            const std::uint32_t offset = codePoint - 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            units.push_back(u'\xFFFD');
        }
    }
    return units;
}

std::wstring CFileManagerFile::FromUnits(std::u16string_view units)
{
    std::wstring text;
    text.reserve(units.size());
    AppendUnits(text, units);
    return text;
}

void CFileManagerFile::AppendUnits(std::wstring& text, std::u16string_view units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            const std::uint32_t codePoint = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                            (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00);
            text.push_back(static_cast<wchar_t>(codePoint));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
}
