#pragma once

// A cache of id-to-name objects of a server or an open archive (keywords, types): loaded from
// the archive's id/name table or from the server, followed through the server's changes and
// announced to the windows that subscribe. The kind supplies how its rows come from the server
// and the texts of its loads.

#include "serverdata/DbObjectChanges.h"
#include "serverdata/DbObjectRows.h"
#include "serverdata/OpenArchiveTables.h"
#include "serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "serverdata/VQZServerDataBase.h"
#include "serverdata/VQZServerDataChangedUsersEtcDistributor.h"
#include "serverdata/VQZStringPool.h"
#include "serverdata/VRowDbData.h"
#include "utilities/TextConversion.h"

#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>

template <class TLoadedRow, class TDataRow, class TKeyRow, class TUpdateReceiver, class TChangedReceiver,
          SOpenArchiveTables::Table SOpenArchiveTables::*TTable>
class TVQZServerDataIdNames : public CVQZServerDataBase,
                              public TChangedReceiver,
                              public CVQZServerDataChangedUsersEtcDistributor
{
public:
    static inline CVQZStringPool m_stcNamePool;

    explicit TVQZServerDataIdNames(const std::uint16_t& serverId) : CVQZServerDataBase(serverId) {}
    ~TVQZServerDataIdNames() override = default;

    bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                              const std::uint16_t& id) override
    {
        return KezServerData::IsDbObjectChangeWanted(*this, *this, operation, id);
    }
    bool IsVisible() override { return true; }
    void OnAdded(const std::uint16_t& serverId, const TLoadedRow& row) override
    {
        KezServerData::ApplyDbObjectAdded(*this, *this, serverId, row);
    }
    void OnModified(const std::uint16_t& serverId, const TLoadedRow& row) override
    {
        KezServerData::ApplyDbObjectModified(*this, *this, serverId, row,
                                             std::make_unique<TKeyRow>(KezServerData::LoadedId(&row)),
                                             std::make_unique<CRow>(), std::make_unique<CRow>(),
                                             {{CVRowDbNamedData::eColName, KezServerData::eLoadedName, true}});
    }
    void OnDeleted(const std::uint16_t& serverId, const TKeyRow& key) override
    {
        KezServerData::ApplyDbObjectDeleted(*this, *this, serverId, key);
    }

    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& loadedRow, const std::set<int>& changed) override
    {
        auto* target = dynamic_cast<TUpdateReceiver*>(receiver);
        if (target && changed.count(KezServerData::eLoadedName) && target->WantsNameChange(serverId, key))
            target->OnNameChanged(serverId, key, &KezServerData::LoadedText(loadedRow, KezServerData::eLoadedName));
    }
    void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CVRowBaseForData* removed) override
    {
        auto* target = dynamic_cast<TUpdateReceiver*>(receiver);
        if (target && target->WantsDeleted(serverId, key))
            target->OnDeleted(serverId, key);
    }
    void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& loadedRow) override
    {
        auto* target = dynamic_cast<TUpdateReceiver*>(receiver);
        const auto* row = dynamic_cast<const TLoadedRow*>(&loadedRow);
        if (target && row && target->WantsAdded(serverId))
            target->OnAdded(serverId, *row);
    }

protected:
    static TLoadedRow* MakeRow(unsigned short id, const std::wstring& name)
    {
        return new (std::nothrow) TLoadedRow(id, name);
    }

    // Id to name of every entry; with no map, only makes sure the cache is loaded.
    void GetNames(std::map<unsigned short, std::wstring>* names)
    {
        if (names == nullptr) {
            GetMaps(nullptr, nullptr);
            return;
        }
        names->clear();
        KeyMap snapshot;
        GetMaps(&snapshot, nullptr);
        KezServerData::ForEachEntry(
            snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&, const CVRowBaseForData& data) {
                names->emplace(id, static_cast<const CVRowDbNamedData&>(data).GetName());
            });
    }
    unsigned short GetIdByName(const std::wstring& name)
    {
        std::map<unsigned short, std::wstring> names;
        GetNames(&names);
        return KezServerData::FindIdByName(names, name);
    }
    const TDataRow* FindById(unsigned short id)
    {
        if (id == 0)
            return nullptr;
        return dynamic_cast<const TDataRow*>(GetpDataByPrimaryKey(TKeyRow(id)));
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
        if (!KezServerData::FindOpenArchive(GetServerId(), archive))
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
    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override
    {
        const unsigned short id = KezServerData::LoadedId(fullRow);
        return id == 0 ? nullptr : new (std::nothrow) TKeyRow(id);
    }
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override
    {
        if (key == nullptr || KezServerData::LoadedId(key) == 0)
            return nullptr;
        return new (std::nothrow) TDataRow(m_stcNamePool.GetPooledString(KezServerData::IdText(key)));
    }
};
