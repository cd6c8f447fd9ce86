#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>

// Appends what a pugixml document saves to a string.
class CXmlStringWriter : public pugi::xml_writer
{
public:
    explicit CXmlStringWriter(std::string& out) : m_out(out) {}
    void write(const void* data, std::size_t size) override { m_out.append(static_cast<const char*>(data), size); }

private:
    std::string& m_out;
};
