#include "base/abstractdata/ArchiveRowTexts.h"

#include "base/abstractdata/RowFiles.h"

namespace {

std::wstring TextOf(const CRowFiles& row, unsigned int column)
{
    const AD<std::wstring>* value = row.GetColumnHolder<std::wstring>(column);
    return value && value->Get() ? *value->Get() : std::wstring(L"N/A");
}

} // namespace

std::wstring GetArchiveTypeNameText(const CRowFiles& row)
{
    return TextOf(row, CRowFiles::eColTypeNameText);
}

bool SetArchiveTypeNameText(CRowFiles& row, const std::wstring& text)
{
    row.SetOrAddColumn(CRowFiles::eColTypeNameText, text);
    return row.GetColumnHolder<std::wstring>(CRowFiles::eColTypeNameText) != nullptr;
}

std::wstring GetArchiveOwnerText(const CRowFiles& row)
{
    return TextOf(row, CRowFiles::eColOwnerNameText);
}

void SetArchiveOwnerText(CRowFiles& row, const std::wstring& text)
{
    row.SetOrAddColumn(CRowFiles::eColOwnerNameText, text);
}
