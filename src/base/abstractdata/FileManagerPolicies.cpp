#include "base/abstractdata/FileManagerPolicies.h"

#include "base/abstractdata/FileManager.h"
#include "base/utilities/CaseFold.h"

namespace {

// The UTF-16 code units of a wide text, one at a time.
class CUtf16Cursor
{
public:
    explicit CUtf16Cursor(std::wstring_view text) : m_text(text) {}
    bool AtEnd() const { return m_pending == 0 && m_pos == m_text.size(); }
    char32_t Next()
    {
        if (m_pending != 0) {
            const char32_t unit = m_pending;
            m_pending = 0;
            return unit;
        }
        const auto codePoint = static_cast<char32_t>(m_text[m_pos++]);
        if (codePoint < 0x10000)
            return codePoint;
        if (codePoint > 0x10FFFF)
            return 0xFFFD;
        const char32_t offset = codePoint - 0x10000;
        m_pending = 0xDC00 + (offset & 0x3FF);
        return 0xD800 + (offset >> 10);
    }

private:
    std::wstring_view m_text;
    std::size_t m_pos = 0;
    char32_t m_pending = 0;
};

} // namespace

std::wstring& ADTexterDataUsingFileManager::GetText(std::wstring& out, const CFileManagerFile& value) const
{
    if (!m_pFileManager) {
        out = value.GetName() + L" (Invalid FileManager: unable to display path!)";
        return out;
    }
    m_pFileManager->GetFullPath(&value, out, m_bWithRootPath);
    return out;
}

int ADLesserDataUsingFileManager::CompareUtf16(std::wstring_view a, std::wstring_view b)
{
    CUtf16Cursor ca(a);
    CUtf16Cursor cb(b);
    while (!ca.AtEnd() && !cb.AtEnd()) {
        const char32_t ua = ca.Next();
        const char32_t ub = cb.Next();
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    if (ca.AtEnd())
        return cb.AtEnd() ? 0 : -1;
    return 1;
}

bool ADLesserDataUsingFileManager::IsLess(const CFileManagerFile& a, const CFileManagerFile& b) const
{
    std::wstring textA;
    std::wstring textB;
    if (m_pFileManager) {
        m_pFileManager->GetFullPath(&a, textA, false);
        m_pFileManager->GetFullPath(&b, textB, false);
    } else {
        textA = a.GetName();
        textB = b.GetName();
    }
    if (m_bIgnoreCase) {
        textA = kez::utils::CaseFold(textA);
        textB = kez::utils::CaseFold(textB);
    }
    return CompareUtf16(textA, textB) < 0;
}
