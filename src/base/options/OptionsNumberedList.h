#pragma once

// A list of texts kept below one key of an option set: one subkey per element, named by
// its position from "0001", each holding the element in one string value. A changed list
// is deleted and written whole, so the numbering follows the list order.

#include "base/utilities/RegistryUtility.h"

#include <functional>
#include <string>
#include <vector>

namespace KezOptions {

// The subkey name of the element at position (from 1).
std::wstring NumberedListEntryName(std::size_t position);

// Calls insert with each non-empty value of the entries below listKey, in enumeration
// order or, with sortNames, in ordinal order of the entry names. Entries that cannot be
// read are skipped. Leaves the accessor on listKey.
void ReadNumberedList(CRegistryUtility& registry, const std::wstring& listKey, const wchar_t* valueName, bool sortNames,
                      const std::function<void(const std::wstring&)>& insert);

// Deletes every entry below listKey and writes texts anew; failures are skipped.
void WriteNumberedList(CRegistryUtility& registry, const std::wstring& listKey, const wchar_t* valueName,
                       const std::vector<std::wstring>& texts);

} // namespace KezOptions
