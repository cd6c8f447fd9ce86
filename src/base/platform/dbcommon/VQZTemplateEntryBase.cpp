/*
 * Constructs entry records and classifies their stored default text by comparing it with the known
 * tokens.
 */
#include "base/platform/dbcommon/VQZTemplateEntryBase.h"

#include "base/platform/dbcommon/VQZAddonTokens.h"

// The identifier stays null here; CVQZTemplateDataT assigns one when the entry is added to a list.
CVQZTemplateEntryBase::CVQZTemplateEntryBase(std::string name, NVQZAddons::EVDataType type, bool nullable,
                                             std::string comment, std::string defaultValue)
    : m_name(std::move(name)), m_type(type), m_nullable(nullable), m_comment(std::move(comment)),
      m_default(std::move(defaultValue))
{
}

CVQZTemplateEntryBase::CVQZTemplateEntryBase(std::string name, const CUUID& id, NVQZAddons::EVDataType type)
    : m_id(id), m_name(std::move(name)), m_type(type)
{
}

NVQZAddons::EVDefault CVQZTemplateEntryBase::GetDefaultKind() const noexcept
{
    if (m_default.empty())
        return NVQZAddons::eDefaultNone;
    if (m_default == CVQZAddonTokens::GetTokenCurrentUser())
        return NVQZAddons::eDefaultCurrentUser;
    if (m_default == CVQZAddonTokens::GetTokenDateTime())
        return NVQZAddons::eDefaultCurrentDateTime;
    // Any other text is a literal value, including a token with different case or an extra space.
    return NVQZAddons::eDefaultValue;
}
