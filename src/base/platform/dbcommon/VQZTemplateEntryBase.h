#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"

#include <string>

// The own data of one entry of an add-on template: a named, typed field. Proposals (the
// sub-entries of a template entry) are entries of this kind too. Texts are UTF-8.
// Equality compares every field of this record; sub-entries are compared by CVQZTemplateDataT.
class CVQZTemplateEntryBase
{
public:
    CVQZTemplateEntryBase() = default;
    // A proposal or plain entry: name, data type, nullable flag, comment and default text.
    CVQZTemplateEntryBase(std::string name, NVQZAddons::EVDataType type, bool nullable, std::string comment,
                          std::string defaultValue);
    // An entry with a fixed identifier (the file sub-entries of XML entries).
    CVQZTemplateEntryBase(std::string name, const CUUID& id, NVQZAddons::EVDataType type);

    const CUUID& GetID() const noexcept { return m_id; }
    void SetID(const CUUID& id) noexcept { m_id = id; }

    const std::string& GetName() const noexcept { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    NVQZAddons::EVDataType GetType() const noexcept { return m_type; }
    void SetType(NVQZAddons::EVDataType type) noexcept { m_type = type; }

    NVQZAddons::EVEntrySource GetEntrySource() const noexcept { return m_source; }
    void SetEntrySource(NVQZAddons::EVEntrySource source) noexcept { m_source = source; }

    NVQZAddons::EVDataEntryType GetEntryType() const noexcept { return m_entryType; }
    void SetEntryType(NVQZAddons::EVDataEntryType entryType) noexcept { m_entryType = entryType; }

    bool GetIsMandatory() const noexcept { return m_mandatory; }
    void SetIsMandatory(bool mandatory) noexcept { m_mandatory = mandatory; }

    // Restricted: only the proposals may be entered as values.
    bool GetIsRestricted() const noexcept { return m_restricted; }
    void SetEntryRestricted(bool restricted) noexcept { m_restricted = restricted; }

    bool GetIsNullable() const noexcept { return m_nullable; }
    void SetIsNullable(bool nullable) noexcept { m_nullable = nullable; }

    const std::string& GetComment() const noexcept { return m_comment; }
    void SetComment(std::string comment) { m_comment = std::move(comment); }

    // The default exactly as stored: a value, a token of CVQZAddonTokens, or empty for none.
    const std::string& GetDefaultUninterpreted() const noexcept { return m_default; }
    void SetDefault(std::string defaultValue) { m_default = std::move(defaultValue); }
    // What the stored default stands for; exact comparison with the tokens.
    NVQZAddons::EVDefault GetDefaultKind() const noexcept;

    bool operator==(const CVQZTemplateEntryBase& other) const = default;

private:
    CUUID m_id;
    std::string m_name;
    NVQZAddons::EVDataType m_type = NVQZAddons::eDataTypeUnknown;
    NVQZAddons::EVEntrySource m_source = NVQZAddons::eEntrySourceManual;
    NVQZAddons::EVDataEntryType m_entryType = NVQZAddons::eDataEntryTypeNormal;
    bool m_mandatory = false;
    bool m_restricted = false;
    bool m_nullable = false;
    std::string m_comment;
    std::string m_default;
};
