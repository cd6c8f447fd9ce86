#pragma once

// The read-only properties of an add-on template, for display: ten properties, keys 1 to 10
// in display order. Filled from the template's values by FillTemplateProperties.

#include "gui/addons/Properties.h"

#include <cstdint>
#include <string>

class CTimeVQZA;
class CVQZTemplate;

class CVAddOnsProperties : public CProperties<CVAddOnsProperties>
{
public:
    enum EKey : unsigned
    {
        eKeyUUID = 1,
        eKeyName = 2,
        eKeyType = 3,
        eKeyStage = 4,
        eKeySortID = 5,
        eKeyTransferViaDDC = 6,
        eKeyTransferViaArchiving = 7,
        eKeyInfo = 8,
        eKeyModifiedAt = 9,
        eKeyModifiedBy = 10,
    };

    CVAddOnsProperties();
    CVAddOnsProperties(const CVAddOnsProperties&) = default;
    CVAddOnsProperties& operator=(const CVAddOnsProperties&) = default;
    ~CVAddOnsProperties() override;

    CRow* CreateNew() const override { return new CVAddOnsProperties(); }
    CRow* Clone() const override { return new CVAddOnsProperties(*this); }
};

namespace kez::addons {

// Sets the template's values into the properties and answers them; null without properties.
// The modifying user's name comes from the user cache of the server.
CVAddOnsProperties* FillTemplateProperties(CVAddOnsProperties* properties, const CVQZTemplate& addOnTemplate,
                                           std::uint16_t serverId);

// The server time in the user's locale; "N/A" for an unset time.
std::wstring GetModifiedAtText(const CTimeVQZA& time);
// Empty for user 0; the cached user name of the server, or "Unknown user".
std::wstring GetModifiedByText(std::uint16_t serverId, std::int16_t userId);

} // namespace kez::addons
