#pragma once

// The keywords of a server or an open archive: id to name, followed through the server's
// keyword changes and announced to the windows that subscribe
// (CVQZServerDataKeywordsUpdateReceiver).

#include "base/abstractdata/RowDbKeyword.h"
#include "base/serverdata/VQZServerDataIdNames.h"
#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"

#include <map>
#include <string>

using CVQZServerDataKeywordsBase = TVQZServerDataIdNames<CRowDbKeyword, CVRowDbKeywordData, CVRowDbKeywordPrimaryKey,
                                                         CVQZServerDataKeywordsUpdateReceiver, IVKeywChangedReceiver,
                                                         &SOpenArchiveTables::m_mapKeywords>;

class CVQZServerDataKeywords : public CVQZServerDataKeywordsBase
{
public:
    explicit CVQZServerDataKeywords(const std::uint16_t& serverId) : CVQZServerDataKeywordsBase(serverId) {}
    ~CVQZServerDataKeywords() override = default;

    void GetKeywordNames(std::map<unsigned short, std::wstring>* names) { GetNames(names); }
    unsigned short GetKeywordIdByName(const std::wstring& name) { return GetIdByName(name); }
    const CVRowDbKeywordData* FindKeyword(unsigned short keywordId) { return FindById(keywordId); }

protected:
    CRow* LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID) override;
    bool LoadAllFromDb(CKezDbI* session, FullRowMap& rows) override;
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    std::wstring GetLoadAllText() override;
};
