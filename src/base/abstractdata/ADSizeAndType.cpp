/*
 * Gives containers an empty text and leaves the formatting of all other sizes to the byte-size
 * texter.
 */
#include "base/abstractdata/ADSizeAndType.h"

#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"

std::wstring& KezAD::ADValueTraits<SSizeAndType>::GetText(std::wstring& out, const SSizeAndType& value)
{
    if (value.IsContainer()) {
        out.clear();
        return out;
    }
    return ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(out, value.m_ui64Size);
}
