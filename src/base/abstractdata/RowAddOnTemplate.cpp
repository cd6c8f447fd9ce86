#include "base/abstractdata/RowAddOnTemplate.h"

#include "base/platform/win/Archive.h"
#include "base/utilities/TextConversion.h"

namespace {

// Built with the other static key descriptions while the program starts.
[[maybe_unused]] const CUniqueKeyOfRow& g_rowAddOnTemplateKey = CRowAddOnTemplatePrimaryKey::GetKey();

constexpr WORD kValue = 0;
constexpr WORD kNull = 1;

// Columns whose value the record carries as text; a reader skips every other entry
// without reading anything after its flag.
bool CarriesText(unsigned int columnId)
{
    return columnId == CRowAddOnTemplate::eColTemplateId || columnId == CRowAddOnTemplate::eColGroupId ||
           columnId == CRowAddOnTemplate::eColName;
}

bool HoldsTextOf(unsigned int columnId, const KezAD::ADBase& holder)
{
    if (columnId == CRowAddOnTemplate::eColName)
        return holder.GetValueTypeId() == KezAD::ADValueTypeId<std::wstring>();
    return holder.GetValueTypeId() == KezAD::ADValueTypeId<CUUID>();
}

} // namespace

const CRowAddOnTemplatePrimaryKey::CKey& CRowAddOnTemplatePrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowAddOnTemplatePrimaryKey::CRowAddOnTemplatePrimaryKey(const CUUID& templateId)
{
    if (!templateId.IsNull())
        AddColumn(1, templateId);
}

CRowAddOnTemplate::CRowAddOnTemplate(const CUUID& templateId, const CUUID& groupId)
    : CRowAddOnTemplatePrimaryKey(templateId)
{
    AddColumn(eColGroupId, groupId);
}

CRowAddOnTemplate::CRowAddOnTemplate(const CUUID& templateId, const std::wstring& name)
    : CRowAddOnTemplatePrimaryKey(templateId)
{
    AddColumn(eColName, name);
}

void CRowAddOnTemplate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(GetColumnCount());
        for (std::size_t i = 0; i < GetColumnCount(); ++i) {
            const unsigned int id = GetColumnIdAt(i);
            const KezAD::ADBase* holder = GetValueAt(i);
            bool hasValue = holder && !holder->IsNull();
            // A text column of another type goes as null, so the reader stays in step.
            if (hasValue && CarriesText(id) && !HoldsTextOf(id, *holder))
                hasValue = false;
            ar << static_cast<DWORD>(id) << (hasValue ? kValue : kNull);
            if (hasValue && CarriesText(id)) {
                std::wstring text;
                ar << KezAD::GetText(holder, text);
            }
        }
        return;
    }

    RemoveAll();
    DWORD count = 0;
    ar >> count;
    for (DWORD i = 0; i < count; ++i) {
        DWORD id = 0;
        WORD flag = 0;
        ar >> id >> flag;
        if (flag != kValue || !CarriesText(id))
            continue;
        std::wstring text;
        ar >> text;
        if (id == eColName)
            AddColumn(eColName, text);
        else
            AddColumn(id, CUUID(kez::utils::ToNarrow(text)));
    }
}
