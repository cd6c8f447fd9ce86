#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddonData.h"
#include "base/platform/dbcommon/VQZTemplateValues.h"

// The values of a template and the add-on data that go with them.
template <class TData> class CVQZAddonBaseT
{
public:
    CVQZAddonBaseT() = default;
    CVQZAddonBaseT(const CVQZTemplateValues& values, const TData& data) : m_values(values), m_data(data) {}

    const CVQZTemplateValues& GetTemplateValues() const noexcept { return m_values; }
    void SetTemplateValues(const CVQZTemplateValues& values) { m_values = values; }
    const CUUID& GetTemplateID() const noexcept { return m_values.GetID(); }

    const TData& GetAddonData() const noexcept { return m_data; }
    TData& GetAddonData() noexcept { return m_data; }
    void SetAddonData(const TData& data) { m_data = data; }

    bool operator==(const CVQZAddonBaseT& other) const = default;

private:
    CVQZTemplateValues m_values;
    TData m_data;
};

// The add-on of one template on one object. An object carries at most one add-on of each
// template: ordered by object, then template identifier, so a probe built from the two finds an
// element of a set.
class CVQZAddon : public CVQZAddonBaseT<CVQZAddonData>
{
public:
    CVQZAddon() = default;
    CVQZAddon(const CUUID& objectId, const CUUID& templateId)
        : CVQZAddonBaseT(CVQZTemplateValues(templateId), CVQZAddonData()), m_objectId(objectId)
    {
    }
    CVQZAddon(const CUUID& objectId, const CVQZTemplateValues& values, const CVQZAddonData& data)
        : CVQZAddonBaseT(values, data), m_objectId(objectId)
    {
    }

    const CUUID& GetObjectID() const noexcept { return m_objectId; }
    void SetObjectID(const CUUID& objectId) noexcept { m_objectId = objectId; }

    bool operator==(const CVQZAddon& other) const = default;
    bool operator<(const CVQZAddon& other) const noexcept
    {
        if (m_objectId != other.m_objectId)
            return m_objectId < other.m_objectId;
        return GetTemplateID() < other.GetTemplateID();
    }

private:
    CUUID m_objectId;
};
