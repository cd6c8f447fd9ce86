#pragma once

// What the caches of a server's users, groups, keywords and types share: id keys, the name of
// each entry, which changes of the server they take, how a change updates the cache and how it
// is announced to the windows that subscribe. The kind supplies its loads, its data rows and the
// columns beyond the name that it compares and announces.

#include "base/serverdata/DbObjectChanges.h"
#include "base/serverdata/DbObjectRows.h"
#include "base/serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "base/serverdata/VQZServerDataBase.h"
#include "base/serverdata/VQZServerDataChangedUsersEtcDistributor.h"
#include "base/serverdata/VQZStringPool.h"
#include "base/serverdata/VRowDbData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

template <class TLoadedRow, class TDataRow, class TKeyRow, class TUpdateReceiver, class TChangedReceiver>
class TVQZServerDataDbObjects : public CVQZServerDataBase,
                                public TChangedReceiver,
                                public CVQZServerDataChangedUsersEtcDistributor
{
public:
    static inline CVQZStringPool m_stcNamePool;

    explicit TVQZServerDataDbObjects(const std::uint16_t& serverId) : CVQZServerDataBase(serverId) {}
    ~TVQZServerDataDbObjects() override = default;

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
                                             std::make_unique<CRow>(), std::make_unique<CRow>(), ComparedColumns());
    }
    void OnDeleted(const std::uint16_t& serverId, const TKeyRow& key) override
    {
        KezServerData::ApplyDbObjectDeleted(*this, *this, serverId, key);
    }

    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& loadedRow, const std::set<int>& changed) override
    {
        auto* target = dynamic_cast<TUpdateReceiver*>(receiver);
        if (target == nullptr)
            return;
        if (changed.count(KezServerData::eLoadedName) && target->WantsNameChange(serverId, key))
            target->OnNameChanged(serverId, key, &KezServerData::LoadedText(loadedRow, KezServerData::eLoadedName));
        NotifyOtherChanges(*target, serverId, key, loadedRow, changed);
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
    // The data columns a modification compares, each with the loaded column it is announced as.
    virtual std::vector<KezServerData::SComparedColumn> ComparedColumns() const
    {
        return {{CVRowDbNamedData::eColName, KezServerData::eLoadedName, true}};
    }
    // Announces the changed columns beyond the name.
    virtual void NotifyOtherChanges(TUpdateReceiver& target, const std::uint16_t& serverId,
                                    const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                    const std::set<int>& changed)
    {
    }
    // The active flag and the rights, announced in that order.
    static void NotifyActiveAndRights(TUpdateReceiver& target, const std::uint16_t& serverId,
                                      const CVRowBaseForPrimaryKey& key, const CRow& loadedRow,
                                      const std::set<int>& changed)
    {
        if (changed.count(KezServerData::eLoadedActive) && target.WantsActiveChange(serverId, key))
            target.OnActiveChanged(serverId, key, &loadedRow.GetColumn<bool>(KezServerData::eLoadedActive));
        if (changed.count(KezServerData::eLoadedRights) && target.WantsRightsChange(serverId, key))
            target.OnRightsChanged(serverId, key, &loadedRow.GetColumn<unsigned short>(KezServerData::eLoadedRights));
    }

    // The server's objects as rows, keyed by their 16-bit id; invalid objects are skipped, a
    // repeated id keeps the first.
    template <class TList, class TMakeRow>
    static void FillFromList(const TList& list, FullRowMap& rows, TMakeRow&& make)
    {
        for (const auto& item : list) {
            if (!item.IsValid())
                continue;
            TLoadedRow* row = make(item);
            if (row == nullptr)
                break;
            if (!rows.emplace(CUUID(static_cast<std::uint32_t>(item.GetID() & 0xFFFF)), row).second)
                delete row;
        }
    }
    // The object with the key's id, or null when the server has no such object.
    template <class TTable, class TMakeRow>
    static CRow* LoadOneFromTable(const TTable& table, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID,
                                  TMakeRow&& make)
    {
        const unsigned short id = KezServerData::LoadedId(&key);
        if (id == 0)
            return nullptr;
        const auto item = table.Get(id, 0);
        if (!item.IsValid() || item.GetID() != id)
            return nullptr;
        rowUUID = KezServerData::KeyOfId(id);
        return make(item);
    }

    // Clears names and calls add(id, data) for every entry; with no map, only makes sure the
    // cache is loaded.
    template <class TAdd> void FillNames(std::map<unsigned short, std::wstring>* names, TAdd&& add)
    {
        if (names == nullptr) {
            GetMaps(nullptr, nullptr);
            return;
        }
        names->clear();
        KeyMap snapshot;
        GetMaps(&snapshot, nullptr);
        KezServerData::ForEachEntry(snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&,
                                                  const CVRowBaseForData& data) { add(id, data); });
    }
    // Id to name of every entry.
    void GetNames(std::map<unsigned short, std::wstring>* names)
    {
        FillNames(names, [&](unsigned short id, const CVRowBaseForData& data) {
            names->emplace(id, static_cast<const CVRowDbNamedData&>(data).GetName());
        });
    }
    // Calls visit(id, data) for every entry in id order, without copying the entries; visit
    // returns false to stop.
    template <class TVisit> void ForEach(TVisit&& visit)
    {
        KeyMap snapshot;
        GetMaps(&snapshot, nullptr);
        bool go = true;
        KezServerData::ForEachEntry(
            snapshot, [&](unsigned short id, const CVRowBaseForPrimaryKey&, const CVRowBaseForData& data) {
                if (!go)
                    return;
                if (const auto* entry = dynamic_cast<const TDataRow*>(&data))
                    go = visit(id, *entry);
            });
    }
    void GetAll(std::map<TKeyRow, TDataRow>& entries)
    {
        entries.clear();
        ForEach([&](unsigned short id, const TDataRow& entry) {
            entries.emplace(TKeyRow(id), entry);
            return true;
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

    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override
    {
        const unsigned short id = KezServerData::LoadedId(fullRow);
        return id == 0 ? nullptr : new (std::nothrow) TKeyRow(id);
    }
};
