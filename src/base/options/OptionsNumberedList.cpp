#include "base/options/OptionsNumberedList.h"

#include <algorithm>
#include <cwchar>

namespace KezOptions {

std::wstring NumberedListEntryName(std::size_t position)
{
    wchar_t name[24] = {};
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"%04zu", position);
    return name;
}

void ReadNumberedList(CRegistryUtility& registry, const std::wstring& listKey, const wchar_t* valueName, bool sortNames,
                      const std::function<void(const std::wstring&)>& insert)
{
    registry.SetSubKey(listKey);
    std::vector<std::wstring> names;
    registry.GetSubKeys(names, false, false);
    if (sortNames)
        std::sort(names.begin(), names.end());
    for (const std::wstring& name : names) {
        registry.SetSubKey(listKey + L"\\" + name);
        const std::wstring& text = registry.GetString(valueName, std::wstring(), /*reportErrors=*/false,
                                                      /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/true);
        if (registry.GetOpenResult() == ERROR_SUCCESS && registry.GetLastResult() == ERROR_SUCCESS)
            insert(text);
    }
    registry.SetSubKey(listKey);
}

void WriteNumberedList(CRegistryUtility& registry, const std::wstring& listKey, const wchar_t* valueName,
                       const std::vector<std::wstring>& texts)
{
    registry.SetSubKey(listKey);
    std::vector<std::wstring> names;
    registry.GetSubKeys(names, false, false);
    for (const std::wstring& name : names) {
        registry.SetSubKey(listKey + L"\\" + name);
        registry.DeleteSubKey(false, false);
    }
    std::size_t position = 0;
    for (const std::wstring& text : texts) {
        registry.SetSubKey(listKey + L"\\" + NumberedListEntryName(++position));
        registry.WriteString(valueName, text, false, false);
    }
    registry.SetSubKey(listKey);
}

} // namespace KezOptions
