#include "base/abstractdata/ADArchiveKeywordList.h"

#include "base/utilities/CaseFold.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::wstring& KeywordsText(std::wstring& out, const CArchiveKeywordList& value)
{
    std::vector<std::wstring> texts;
    texts.reserve(value.size());
    for (const ADpMT<std::wstring>* keyword : value) {
        if (!keyword)
            continue;
        const std::wstring* text = keyword->Get();
        texts.push_back(text ? *text : std::wstring(L"null"));
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    out.clear();
    for (const std::wstring& text : texts) {
        if (!out.empty())
            out += L", ";
        out += text;
    }
    return out;
}

// A keyword name and the reference holder that points at it; never moved once made.
struct SSharedKeyword
{
    explicit SSharedKeyword(const std::wstring& name) : m_strName(name), m_Text(&m_strName) {}
    std::wstring m_strName;
    ADpMT<std::wstring> m_Text;
};

} // namespace

std::wstring& KezAD::ADValueTraits<CArchiveKeywordList>::GetText(std::wstring& out, const CArchiveKeywordList& value)
{
    return KeywordsText(out, value);
}

bool KezAD::ADValueTraits<CArchiveKeywordList>::IsLess(const CArchiveKeywordList& a, const CArchiveKeywordList& b)
{
    std::wstring textA;
    std::wstring textB;
    return kez::utils::CompareNoCase(KeywordsText(textA, a), KeywordsText(textB, b)) < 0;
}

bool KezAD::ADValueTraits<CArchiveKeywordList>::IsEqual(const CArchiveKeywordList& a, const CArchiveKeywordList& b)
{
    if (a.size() != b.size())
        return false;
    std::wstring textA;
    std::wstring textB;
    return KeywordsText(textA, a) == KeywordsText(textB, b);
}

std::wostream& KezAD::ADValueTraits<CArchiveKeywordList>::Write(std::wostream& os, const CArchiveKeywordList& value)
{
    std::wstring text;
    return os << KeywordsText(text, value);
}

const ADpMT<std::wstring>* KezAD::GetSharedArchiveKeyword(const std::wstring& name)
{
    static std::mutex s_lock;
    static auto* const s_keywords = new std::map<std::wstring, std::unique_ptr<SSharedKeyword>>;
    const std::lock_guard<std::mutex> guard(s_lock);
    std::unique_ptr<SSharedKeyword>& entry = (*s_keywords)[name];
    if (!entry)
        entry = std::make_unique<SSharedKeyword>(name);
    return &entry->m_Text;
}
