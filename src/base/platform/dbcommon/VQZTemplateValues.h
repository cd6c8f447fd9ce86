#pragma once

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"

#include <cstdint>
#include <string>

// The values of an add-on template besides its entries. Texts are UTF-8. Ordered by identifier,
// so a set of templates finds an element from a probe that carries only the identifier.
class CVQZTemplateValues
{
public:
    CVQZTemplateValues() = default;
    explicit CVQZTemplateValues(const CUUID& id);

    const CUUID& GetID() const noexcept { return m_id; }
    void SetID(const CUUID& id) noexcept { m_id = id; }

    // The template group; null for a template in no group.
    const CUUID& GetGroupID() const noexcept { return m_groupId; }
    void SetGroupID(const CUUID& groupId) noexcept { m_groupId = groupId; }

    const std::string& GetName() const noexcept { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // The template's information text.
    const std::string& GetComment() const noexcept { return m_comment; }
    void SetComment(std::string comment) { m_comment = std::move(comment); }

    NVQZAddons::EVStage GetStage() const noexcept { return m_stage; }
    void SetStage(NVQZAddons::EVStage stage) noexcept { m_stage = stage; }

    NVQZAddons::EVTemplateType GetType() const noexcept { return m_type; }
    void SetType(NVQZAddons::EVTemplateType type) noexcept { m_type = type; }

    // Position within the template's group.
    std::int32_t GetSortID() const noexcept { return m_sortId; }
    void SetSortID(std::int32_t sortId) noexcept { m_sortId = sortId; }

    CTimeVQZA GetModifiedAt() const noexcept { return m_modifiedAt; }
    void SetModifiedAt(CTimeVQZA modifiedAt) noexcept { m_modifiedAt = modifiedAt; }

    // Id of the user who changed the template last.
    std::int16_t GetModifiedBy() const noexcept { return m_modifiedBy; }
    void SetModifiedBy(std::int16_t modifiedBy) noexcept { m_modifiedBy = modifiedBy; }

    // Whether add-ons of this template travel with objects deployed to other servers, and into archives.
    bool GetTransferByDDC() const noexcept { return m_transferByDDC; }
    void SetTransferByDDC(bool transfer) noexcept { m_transferByDDC = transfer; }
    bool GetTransferByArchive() const noexcept { return m_transferByArchive; }
    void SetTransferByArchive(bool transfer) noexcept { m_transferByArchive = transfer; }

    bool operator==(const CVQZTemplateValues& other) const = default;
    bool operator<(const CVQZTemplateValues& other) const noexcept { return m_id < other.m_id; }

private:
    CUUID m_id;
    CUUID m_groupId;
    std::string m_name;
    std::string m_comment;
    NVQZAddons::EVStage m_stage = NVQZAddons::eStageDraft;
    NVQZAddons::EVTemplateType m_type = NVQZAddons::eTemplateTypeUserDefined;
    std::int32_t m_sortId = 0;
    CTimeVQZA m_modifiedAt;
    std::int16_t m_modifiedBy = 0;
    bool m_transferByDDC = false;
    bool m_transferByArchive = false;
};
