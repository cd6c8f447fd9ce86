/*
 * Turns lists of keyword ids into text and bases both equality and order on that text. The value
 * traits use the plain ids, while the texter and lesser ask the server for keyword names unless
 * their handle is 0.
 */
#include "gui/serverdiff/files/ADKeywordIds.h"

#include "base/abstractdata/RowFiles.h"

namespace {

std::wstring& JoinIds(std::wstring& out, const std::vector<short>& ids)
{
    out.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += L", ";
        out += std::to_wstring(ids[i]);
    }
    return out;
}

std::vector<unsigned short> ToUnsigned(const std::vector<short>& ids)
{
    // Undoes the sign a short gives to ids above 32767: -25536 becomes 40000 again.
    std::vector<unsigned short> out;
    out.reserve(ids.size());
    for (short id : ids)
        out.push_back(static_cast<unsigned short>(id));
    return out;
}

} // namespace

std::wstring& KezAD::ADValueTraits<std::vector<short>>::GetText(std::wstring& out, const std::vector<short>& v)
{
    return JoinIds(out, v);
}

bool KezAD::ADValueTraits<std::vector<short>>::IsLess(const std::vector<short>& a, const std::vector<short>& b)
{
    // Each list needs its own buffer, because JoinIds returns a reference to the one it fills. The
    // order is that of text, not numbers: {10} comes before {9}.
    std::wstring ta;
    std::wstring tb;
    return JoinIds(ta, a) < JoinIds(tb, b);
}

bool KezAD::ADValueTraits<std::vector<short>>::IsEqual(const std::vector<short>& a, const std::vector<short>& b)
{
    if (a.size() != b.size())
        return false;
    std::wstring ta;
    std::wstring tb;
    return JoinIds(ta, a) == JoinIds(tb, b);
}

std::wstring& ADTexterDataKeywordsFromVectorOfShorts::GetText(std::wstring& out, const std::vector<short>& ids) const
{
    out.clear();
    if (ids.empty())
        return out;
    if (m_usServerId == 0)
        return JoinIds(out, ids);
    CRowFiles::GetKeywordsText(m_usServerId, ToUnsigned(ids), &out);
    return out;
}

bool ADLesserDataKeywordsFromVectorOfShorts::IsLess(const std::vector<short>& a, const std::vector<short>& b) const
{
    // Testing b first makes two empty lists equal; an empty list then sorts before a filled one,
    // even with handle 0.
    if (b.empty())
        return false;
    if (a.empty())
        return true;
    if (m_usServerId == 0)
        return false;
    const ADTexterDataKeywordsFromVectorOfShorts texter(m_usServerId);
    std::wstring ta;
    std::wstring tb;
    texter.GetText(ta, a);
    texter.GetText(tb, b);
    return ADLesserDataCaseRegarding(m_bIgnoreCase).IsLess(ta, tb);
}
