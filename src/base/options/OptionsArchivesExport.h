#pragma once

// Defaults of archive exports and the file-name templates offered for new archives:
// "\options\archives\export", the templates below its "\new-archive-templates" key.

#include "base/options/OptionsRegistryBased.h"

#include <set>
#include <string>

class COptionsArchivesExport : public COptionsRegistryBased
{
public:
    static constexpr unsigned int idDefaultTemplateNameForNewArchive = 1;
    // New archive files are created with the archive library's extended-header flag.
    static constexpr unsigned int idDefaultExtHdr = 2;
    static constexpr unsigned int idDefaultAllLinknames = 3;

    static constexpr wchar_t g_szTemplatesSubKey[] = L"\\new-archive-templates";
    static constexpr wchar_t g_szTemplateValueName[] = L"Template";

    // Orders texts as their UTF-16 code units compare, which is the order earlier
    // versions listed the templates in.
    struct TemplateLess
    {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    using TemplateList = std::set<std::wstring, TemplateLess>;

    // With the default template, the list holds it and it is the default name template.
    COptionsArchivesExport(bool withDefaultTemplate, HKEY rootKey);
    COptionsArchivesExport(const COptionsArchivesExport& other);
    COptionsArchivesExport& operator=(const COptionsArchivesExport& other);
    ~COptionsArchivesExport() override;

    // Loads the templates after the options; a registry without any (non-empty) template
    // and without a default name gets the default template.
    bool Load() override;
    // Writes the changed options, then the templates when they differ from lastWritten's
    // (always when the list is just the default template). False without touching the
    // templates when lastWritten is null or no archive-export set.
    bool Write(CRow* lastWritten) override;

    TemplateList m_setTemplates;

private:
    std::wstring m_strSetKey;
};
