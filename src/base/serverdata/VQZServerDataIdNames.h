#pragma once

// A cache of id-to-name objects of a server or an open archive (keywords, types): loaded from
// the archive's id/name table or from the server, followed through the server's changes and
// announced to the windows that subscribe. The kind supplies how its rows come from the server
// and the texts of its loads.

#include "base/serverdata/DbObjectRows.h"
#include "base/serverdata/OpenArchiveTables.h"
#include "base/serverdata/VQZServerDataDbObjects.h"
#include "base/serverdata/VRowDbData.h"
#include "base/utilities/TextConversion.h"

#include <map>
#include <memory>
#include <new>
#include <string>

template <class TLoadedRow, class TDataRow, class TKeyRow, class TUpdateReceiver, class TChangedReceiver,
          SOpenArchiveTables::Table SOpenArchiveTables::*TTable>
class TVQZServerDataIdNames
    : public TVQZServerDataDbObjects<TLoadedRow, TDataRow, TKeyRow, TUpdateReceiver, TChangedReceiver>
{
    using Base = TVQZServerDataDbObjects<TLoadedRow, TDataRow, TKeyRow, TUpdateReceiver, TChangedReceiver>;

public:
    using Base::m_stcNamePool;

    explicit TVQZServerDataIdNames(const std::uint16_t& serverId) : Base(serverId) {}
    ~TVQZServerDataIdNames() override = default;

protected:
    using typename Base::FullRowMap;

    static TLoadedRow* MakeRow(unsigned short id, const std::wstring& name)
    {
        return new (std::nothrow) TLoadedRow(id, name);
    }

    CRow* LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                             CUUID& rowUUID) override
    {
        const unsigned short id = KezServerData::LoadedId(&key);
        const auto& table = archive.*TTable;
        const auto found = table.find(id);
        if (id == 0 || found == table.end())
            return nullptr;
        rowUUID = KezServerData::KeyOfId(id);
        return MakeRow(id, kez::utils::FromUtf8(found->second));
    }
    bool LoadAllFromArchive(FullRowMap& rows) override
    {
        SOpenArchiveTables archive;
        if (!KezServerData::FindOpenArchive(this->GetServerId(), archive))
            return false;
        rows.clear();
        for (const auto& [id, name] : archive.*TTable) {
            if (id == 0)
                continue;
            TLoadedRow* row = MakeRow(id, kez::utils::FromUtf8(name));
            if (row == nullptr)
                break;
            rows.emplace(KezServerData::KeyOfId(id), row);
        }
        return true;
    }
    CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) override
    {
        if (fullRow == nullptr)
            return nullptr;
        const std::wstring* name =
            m_stcNamePool.GetPooledString(KezServerData::LoadedText(*fullRow, KezServerData::eLoadedName));
        if (auto* data = dynamic_cast<TDataRow*>(existing)) {
            data->SetName(name);
            return data;
        }
        if (existing != nullptr)
            return existing;
        return new (std::nothrow) TDataRow(name);
    }
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override
    {
        if (key == nullptr || KezServerData::LoadedId(key) == 0)
            return nullptr;
        return new (std::nothrow) TDataRow(m_stcNamePool.GetPooledString(KezServerData::IdText(key)));
    }
};
