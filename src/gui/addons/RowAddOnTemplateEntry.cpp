/*
 * Fills the seven display columns from an entry and keeps the entry itself beside them. The
 * constructor from a library entry and CreateNew both go through the long constructor, so their
 * rows have the same columns in the same order. Nothing here ties the two together later: changing
 * the entry leaves the columns as they were.
 */
#include "gui/addons/RowAddOnTemplateEntry.h"

#include "base/utilities/TextConversion.h"

#include <cstdint>
#include <utility>

CRowAddOnTemplateEntry::CRowAddOnTemplateEntry(const std::wstring& name, NVQZAddons::EVDataType dataType,
                                               const std::wstring& defaultText, bool mandatory,
                                               const std::wstring& tooltip, NVQZAddons::EVDataEntryType entryType,
                                               bool restricted, CVQZTemplateEntry entry)
    : m_entry(std::move(entry))
{
    ReserveColumns(7);
    AddColumn<std::wstring>(eColName, name);
    // The data type is stored twice at different widths: 0x0102 would give 0x02 in this column and
    // 0x0102 beside the default.
    AddColumn<unsigned char>(eColDataType, static_cast<unsigned char>(dataType & 0xFF));
    AddColumn<CTextWithUShort>(eColDefault,
                               CTextWithUShort(static_cast<std::uint16_t>(dataType & 0xFFFF), defaultText));
    AddColumn<bool>(eColMandatory, mandatory);
    AddColumn<std::wstring>(eColTooltip, tooltip);
    AddColumn<unsigned char>(eColEntryType, static_cast<unsigned char>(entryType & 0xFF));
    AddColumn<bool>(eColRestricted, restricted);
}

CRowAddOnTemplateEntry::CRowAddOnTemplateEntry(const CVQZTemplateEntry& entry)
    : CRowAddOnTemplateEntry(kez::utils::Utf8ToWide(entry.GetName()), entry.GetType(),
                             kez::utils::Utf8ToWide(entry.GetDefaultUninterpreted()), entry.GetIsMandatory(),
                             kez::utils::Utf8ToWide(entry.GetComment()), entry.GetEntryType(), entry.GetIsRestricted(),
                             entry)
{
}

CRow* CRowAddOnTemplateEntry::CreateNew() const
{
    // The placeholders are ordinary column values, so a blank row has all seven columns too.
    return new CRowAddOnTemplateEntry(std::wstring(), NVQZAddons::eDataTypeUnknown, std::wstring(), false,
                                      std::wstring(), NVQZAddons::eDataEntryTypeInvalid, false,
                                      CVQZTemplateEntry(CVQZTemplateDataT<CVQZTemplateEntryBase>()));
}
