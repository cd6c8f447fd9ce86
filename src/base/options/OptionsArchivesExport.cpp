#include "base/options/OptionsArchivesExport.h"

#include "base/options/ArchiveDefaultTemplate.h"
#include "base/options/OptionsNumberedList.h"
#include "base/utilities/RegistryAccess.h"

#include <algorithm>
#include <vector>

namespace {

// A code point's place in UTF-16 code-unit order: the code points from U+E000 to
// U+FFFF sort after every pair of surrogates.
char32_t Utf16Rank(wchar_t c)
{
    const auto value = static_cast<char32_t>(c);
    return value >= 0xE000 && value <= 0xFFFF ? value + 0x110000 : value;
}

} // namespace

bool COptionsArchivesExport::TemplateLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return Utf16Rank(x) < Utf16Rank(y); });
}

COptionsArchivesExport::COptionsArchivesExport(bool withDefaultTemplate, HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\archives\\export", rootKey),
      m_strSetKey(GetKeyPath())
{
    std::wstring defaultName;
    if (withDefaultTemplate) {
        defaultName = KezOptions::GetArchiveDefaultTemplate();
        m_setTemplates.insert(defaultName);
    }
    AddOption<std::wstring>(idDefaultTemplateNameForNewArchive, L"DefaultTemplateNameForNewArchive", defaultName);
    AddOption<bool>(idDefaultExtHdr, L"DefaultExtHdr", false);
    AddOption<bool>(idDefaultAllLinknames, L"DefaultAllLinknames", true);
}

COptionsArchivesExport::COptionsArchivesExport(const COptionsArchivesExport& other)
    : COptionsRegistryBased(other), m_setTemplates(other.m_setTemplates), m_strSetKey(other.m_strSetKey)
{
}

COptionsArchivesExport& COptionsArchivesExport::operator=(const COptionsArchivesExport& other)
{
    COptionsRegistryBased::operator=(other);
    m_setTemplates = other.m_setTemplates;
    return *this;
}

COptionsArchivesExport::~COptionsArchivesExport() = default;

bool COptionsArchivesExport::Load()
{
    if (!COptionsRegistryBased::Load())
        return false;
    KezOptions::ReadNumberedList(GetRegistry(), m_strSetKey + g_szTemplatesSubKey, g_szTemplateValueName, false,
                                 [this](const std::wstring& text) { m_setTemplates.insert(text); });
    if (m_setTemplates.empty() && GetOptionString(idDefaultTemplateNameForNewArchive).empty()) {
        const std::wstring defaultTemplate = KezOptions::GetArchiveDefaultTemplate();
        m_setTemplates.insert(defaultTemplate);
        SetOptionValue<std::wstring>(idDefaultTemplateNameForNewArchive, defaultTemplate);
    }
    GetRegistry().SetSubKey(m_strSetKey);
    return true;
}

bool COptionsArchivesExport::Write(CRow* lastWritten)
{
    if (!COptionsRegistryBased::Write(lastWritten))
        return false;
    auto* written = dynamic_cast<COptionsArchivesExport*>(lastWritten);
    if (!written)
        return false;
    const bool onlyDefault =
        m_setTemplates.size() == 1 && *m_setTemplates.begin() == KezOptions::GetArchiveDefaultTemplate();
    // Equal sets of one ordering hold the same texts in the same order.
    if (!onlyDefault && written->m_setTemplates == m_setTemplates)
        return true;
    written->m_setTemplates = m_setTemplates;
    KezOptions::WriteNumberedList(GetRegistry(), m_strSetKey + g_szTemplatesSubKey, g_szTemplateValueName,
                                  std::vector<std::wstring>(m_setTemplates.begin(), m_setTemplates.end()));
    GetRegistry().SetSubKey(m_strSetKey);
    return true;
}
