/*
 * Looks up a table type's name by its code, with a fallback text for codes beyond the array.
 */
#include "base/abstractdata/ADTexterDataKezQZTableType.h"

const wchar_t* ADTexterDataKezQZTableType::GetTypeName(unsigned char type)
{
    // The array position is the code, so reordering the names would relabel existing codes.
    static const wchar_t* const s_names[] = {L"User", L"System", L"Temporary", L"Kez", L"Sequence", L"Tavik"};
    if (type < sizeof(s_names) / sizeof(s_names[0]))
        return s_names[type];
    return L"uninterpreted...";
}
