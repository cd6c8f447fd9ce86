#pragma once

#include <cstdint>
#include <string>
#include <utility>

// A keyword of a server: a signed 16-bit id and a UTF-8 name. Id 0 is no keyword.
// Keywords order by id alone, so a keyword made of an id and no name finds its entry in a set.
class CVKeyword
{
public:
    CVKeyword() = default;
    explicit CVKeyword(std::int16_t id, const char* name = nullptr);
    CVKeyword(std::int16_t id, std::string name);

    std::int16_t GetId() const noexcept { return m_id; }
    const std::string& GetName() const noexcept { return m_name; }
    bool IsValid() const noexcept { return m_id != 0; }

    void SetName(std::string name) { m_name = std::move(name); }

    bool operator<(const CVKeyword& other) const noexcept { return m_id < other.m_id; }
    bool operator==(const CVKeyword& other) const = default;

private:
    std::int16_t m_id = 0;
    std::string m_name;
};
