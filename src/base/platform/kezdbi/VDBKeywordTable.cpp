#include "base/platform/kezdbi/VDBKeywordTable.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/EngineCall.h"

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::KeywordRecord;
using kez::engine::NameRules;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {
bool ReadKeywords(const CKezDbI* session, const char* pattern, std::vector<KeywordRecord>& keywords)
{
    const std::string text = pattern ? pattern : "";
    return CEngineCall::Run(
        session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetKeywords(s, text, keywords, err); });
}
} // namespace

std::vector<CVKeyword> CVDBKeywordTable::GetList(const char* pattern) const
{
    std::vector<KeywordRecord> records;
    std::vector<CVKeyword> keywords;
    if (ReadKeywords(m_session, pattern, records)) {
        for (const KeywordRecord& record : records)
            keywords.emplace_back(record.id, record.name);
    }
    return keywords;
}

CVKeyword CVDBKeywordTable::Get(std::int16_t id, int flags) const
{
    KeywordRecord record;
    if (!CEngineCall::Run(
            m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetKeyword(s, id, record, err); }))
        return {};
    return CVKeyword(record.id, record.name);
}

CVKeyword CVDBKeywordTable::Get(const char* name) const
{
    KeywordRecord record;
    const std::string text = name ? name : "";
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.FindKeyword(s, text, record, err);
        }))
        return {};
    return CVKeyword(record.id, record.name);
}

bool CVDBKeywordTable::GetObjectCount(std::int16_t id, std::uint32_t& count) const
{
    KeywordRecord record;
    if (!CEngineCall::Run(
            m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetKeyword(s, id, record, err); }))
        return false;
    count = record.objectCount;
    return true;
}

int CVDBKeywordTable::EnumKeyword(EnumCallback callback, const char* pattern, void* userData) const
{
    std::vector<KeywordRecord> records;
    if (callback == nullptr || !ReadKeywords(m_session, pattern, records))
        return -1;
    int handed = 0;
    for (const KeywordRecord& record : records) {
        const CVKeywordCBInfo info(CVKeyword(record.id, record.name), record.objectCount);
        ++handed;
        if (!callback(&info, userData))
            break;
    }
    return handed;
}

std::int16_t CVDBKeywordTable::Add(const char* name, int flags)
{
    std::int16_t id = 0;
    const std::string text = name ? name : "";
    if (!CEngineCall::CheckName(m_session, text, NameRules::EKind::keyword, EngineError::errCantAddKeyword) ||
        !CEngineCall::Run(m_session,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.AddKeyword(s, text, id, err); }))
        return 0;
    return id;
}

bool CVDBKeywordTable::Set(std::int16_t id, const char* name)
{
    const std::string text = name ? name : "";
    return CEngineCall::CheckName(m_session, text, NameRules::EKind::keyword, EngineError::errCantSetKeyword) &&
           CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
               return e.RenameKeyword(s, id, text, err);
           });
}

bool CVDBKeywordTable::Delete(std::int16_t id)
{
    return CEngineCall::Run(m_session,
                            [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.DeleteKeyword(s, id, err); });
}
