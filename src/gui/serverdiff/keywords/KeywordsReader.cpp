#include "gui/serverdiff/keywords/KeywordsReader.h"

#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/utilities/TextConversion.h"

namespace kez::serverdiff {

namespace {

bool OnKeyword(const CVKeywordCBInfo* keyword, void* context)
{
    const auto* visit = static_cast<const KeywordVisitor*>(context);
    return keyword && visit &&
           (*visit)(static_cast<std::uint16_t>(keyword->GetId()), kez::utils::FromUtf8(keyword->GetName()),
                    keyword->GetObjectCount());
}

} // namespace

bool ReadServerKeywords(const CKezDbI& session, const KeywordVisitor& visit)
{
    const CVDBKeywordTable table(&session);
    return table.EnumKeyword(&OnKeyword, "*", const_cast<KeywordVisitor*>(&visit)) >= 0;
}

void ReadArchiveKeywords(const std::map<std::uint16_t, std::string>& keywords,
                         const std::function<unsigned long(std::uint16_t id)>& countOf, const KeywordVisitor& visit)
{
    for (const auto& [id, name] : keywords)
        visit(id, kez::utils::FromUtf8(name), countOf ? countOf(id) : 0);
}

} // namespace kez::serverdiff
