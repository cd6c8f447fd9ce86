#pragma once

// AD<std::vector<short>>: the keyword ids of a file as the files comparison holds them. The
// default text is the ids in signed decimal joined by ", "; two lists are equal when they hold
// as many ids with the same text, and are ordered by that text. The texter and lesser of the
// "Keywords" column show and order the lists by the keyword names of one server.

#include "base/abstractdata/ADPolicies.h"

#include <string>
#include <vector>

template <> struct KezAD::ADValueTraits<std::vector<short>> : KezAD::ADValueTraitsBase<std::vector<short>>
{
    static std::wstring& GetText(std::wstring& out, const std::vector<short>& v);
    static bool IsLess(const std::vector<short>& a, const std::vector<short>& b);
    static bool IsEqual(const std::vector<short>& a, const std::vector<short>& b);
};

// Handle 0 (also made from 255): the ids joined by ", "; otherwise the keyword names of the
// server. An empty list has an empty text.
class ADTexterDataKeywordsFromVectorOfShorts
{
public:
    explicit ADTexterDataKeywordsFromVectorOfShorts(unsigned short serverId = 0)
        : m_usServerId(serverId == 255 ? 0 : serverId)
    {
    }
    std::wstring& GetText(std::wstring& out, const std::vector<short>& ids) const;
    unsigned short GetServerId() const { return m_usServerId; }

private:
    unsigned short m_usServerId;
};

// By the keyword texts of the server, with or without regard to case; no order with handle 0.
class ADLesserDataKeywordsFromVectorOfShorts
{
public:
    explicit ADLesserDataKeywordsFromVectorOfShorts(bool ignoreCase = true, unsigned short serverId = 0)
        : m_bIgnoreCase(ignoreCase), m_usServerId(serverId == 255 ? 0 : serverId)
    {
    }
    bool IsLess(const std::vector<short>& a, const std::vector<short>& b) const;
    bool IsIgnoreCase() const { return m_bIgnoreCase; }
    unsigned short GetServerId() const { return m_usServerId; }

private:
    bool m_bIgnoreCase;
    unsigned short m_usServerId;
};
