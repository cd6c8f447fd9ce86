#pragma once

#include <string>

// The add-ons assigned to one object, kept as the XML the server gave them.
class CAAddonsAssigned
{
public:
    CAAddonsAssigned() = default;
    explicit CAAddonsAssigned(std::string xml) : m_strXml(std::move(xml)) {}

    bool IsEmpty() const noexcept { return m_strXml.empty(); }
    // The XML; empty when none is assigned.
    const std::string& ToXML() const noexcept { return m_strXml; }

private:
    std::string m_strXml;
};
