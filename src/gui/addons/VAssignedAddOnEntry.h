#pragma once

#include <string>

class CVQZAddonEntry;

// One value of one add-on entry of an object, as the client library delivers it (UTF-8).
class CVAssignedAddOnEntry
{
public:
    CVAssignedAddOnEntry() = default;
    explicit CVAssignedAddOnEntry(std::string value) : m_value(std::move(value)) {}
    virtual ~CVAssignedAddOnEntry() = default;
    CVAssignedAddOnEntry(const CVAssignedAddOnEntry&) = delete;
    CVAssignedAddOnEntry& operator=(const CVAssignedAddOnEntry&) = delete;

    // The XML document of an XML entry; null for any other.
    virtual const std::string* GetXML() const { return nullptr; }

    const std::string& GetValue() const noexcept { return m_value; }

private:
    std::string m_value;
};

// The value of an XML entry: the document's display name (title and extension) as the value,
// and the document itself.
class CVAssignedAddOnEntryXML : public CVAssignedAddOnEntry
{
public:
    CVAssignedAddOnEntryXML(std::string displayName, std::string xml)
        : CVAssignedAddOnEntry(std::move(displayName)), m_xml(std::move(xml))
    {
    }

    const std::string* GetXML() const override { return &m_xml; }

    // The display name of the document the library's entry holds: its title, "." when there is
    // one, and its extension; empty unless the entry has both sub-entries.
    static std::string DisplayNameOf(const CVQZAddonEntry& value);

private:
    std::string m_xml;
};
