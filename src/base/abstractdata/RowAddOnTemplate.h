#pragma once

// An add-on template of a server as it is shown, copied and dragged: the template's
// id (the key), the id of its group and its name.

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CRowAddOnTemplatePrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    // Empty for the null UUID.
    explicit CRowAddOnTemplatePrimaryKey(const CUUID& templateId);
    CRowAddOnTemplatePrimaryKey(const CRowAddOnTemplatePrimaryKey&) = default;
    CRowAddOnTemplatePrimaryKey(CRowAddOnTemplatePrimaryKey&&) noexcept = default;
    CRowAddOnTemplatePrimaryKey& operator=(const CRowAddOnTemplatePrimaryKey&) = default;
    CRowAddOnTemplatePrimaryKey& operator=(CRowAddOnTemplatePrimaryKey&&) noexcept = default;
    ~CRowAddOnTemplatePrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    const CUUID& GetTemplateId() const { return GetColumn<CUUID>(1); }
};

class CRowAddOnTemplate : public CRowAddOnTemplatePrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColTemplateId = 1,
        eColGroupId = 2,
        eColName = 3,
    };

    // The key column only (none for the null UUID).
    explicit CRowAddOnTemplate(const CUUID& templateId) : CRowAddOnTemplatePrimaryKey(templateId) {}
    // Column 2 also for a null group id.
    CRowAddOnTemplate(const CUUID& templateId, const CUUID& groupId);
    // The add-on windows pass the library's 8-bit name through kez::utils::NarrowToWide.
    CRowAddOnTemplate(const CUUID& templateId, const std::wstring& name);
    CRowAddOnTemplate(const CRowAddOnTemplate&) = default;
    CRowAddOnTemplate(CRowAddOnTemplate&&) noexcept = default;
    CRowAddOnTemplate& operator=(const CRowAddOnTemplate&) = default;
    CRowAddOnTemplate& operator=(CRowAddOnTemplate&&) noexcept = default;
    ~CRowAddOnTemplate() override = default;

    CRow* CreateNew() const override { return new CRowAddOnTemplate(CUUID()); }
    CRow* Clone() const override { return new CRowAddOnTemplate(*this); }
    // The record the clipboard object of add-on templates writes per template.
    void Serialize(CArchive& ar) override;

    const CUUID& GetGroupId() const { return GetColumn<CUUID>(eColGroupId); }
    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
};
