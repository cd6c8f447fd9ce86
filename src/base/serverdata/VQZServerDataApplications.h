/*
 * Declares a cache that maps an application id to its name, with the key row, the data row and the
 * listener interface it needs. FindApplication answers for one id, and GetApplicationNames copies
 * ids and names out to the caller. The protected overrides are called by the base when it loads,
 * adds or updates rows, and the Notify overrides carry changes to the receivers.
 */
#pragma once

// The applications of a server's "sys_Application" table: application id to name, followed
// through the table's row notifications and announced to the views that subscribe
// (CVQZServerDataApplicationsUpdateReceiver).

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSysApplication.h"
#include "base/serverdata/VQZServerDataBaseForDBEngine.h"
#include "base/serverdata/VQZStringPool.h"
#include "base/serverdata/VRowTextData.h"
#include "base/servers/VUpdateReceiver.h"

#include <cstdint>
#include <map>
#include <string>

// Has the id alone in column 1. The base adds the row UUID to the keys it stores for real rows, so
// a stored key can have one column more than a key built here for a lookup.
class CVRowSysApplicationPrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    explicit CVRowSysApplicationPrimaryKey(const CUUID& applicationId) { AddColumn(1, applicationId); }
    CVRowSysApplicationPrimaryKey(const CVRowSysApplicationPrimaryKey&) = default;
    ~CVRowSysApplicationPrimaryKey() override = default;
    // A derived class needs its own version of both clones, or the copy would lose the derived
    // type.
    CRow* Clone() const override { return new CVRowSysApplicationPrimaryKey(*this); }
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowSysApplicationPrimaryKey(*this); }

    const CUUID& GetApplicationID() const { return GetColumn<CUUID>(1); }
};

class CVRowSysApplicationData : public CVRowTextData
{
public:
    // CreateDataRow passes null when the full row has no name column.
    explicit CVRowSysApplicationData(const std::wstring* name) { SetText(1, name); }
    CVRowSysApplicationData(const CVRowSysApplicationData&) = default;
    CRow* Clone() const override { return new CVRowSysApplicationData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowSysApplicationData(*this); }

    // Hands out a pointer that should be treated as borrowed from this row, whereas GetName
    // returns a copy that outlives it.
    const ADpMT<std::wstring>* GetpName() const { return FindText(1); }
    std::wstring GetName() const { return TextOf(1); }
};

// NotifyUpdated calls OnNameChanged only after WantsNameChange has returned true for the same
// server and key. A view that overrides OnNameChanged alone therefore hears nothing.
class CVQZServerDataApplicationsUpdateReceiver : public IVUpdateReceiver
{
public:
    ~CVQZServerDataApplicationsUpdateReceiver() override = default;

    virtual bool WantsNameChange(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key)
    {
        return false;
    }
    virtual bool WantsDeleted(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key) { return false; }
    virtual bool WantsAdded(const std::uint16_t& serverId) { return false; }
    virtual void OnNameChanged(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key,
                               const std::wstring& name)
    {
    }
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key) {}
    // The row is passed by reference for the duration of the call; copy what is needed later.
    virtual void OnAdded(const std::uint16_t& serverId, const CRowSysApplication& row) {}
};

class CVQZServerDataApplications : public CVQZServerDataBaseForDBEngine
{
public:
    // Static, so equal names from different servers go through the same pool.
    static CVQZStringPool m_stcNamePool;

    explicit CVQZServerDataApplications(const std::uint16_t& serverId) : CVQZServerDataBaseForDBEngine(serverId) {}
    ~CVQZServerDataApplications() override = default;

    struct SApplicationName
    {
        CUUID m_uuidApplication;
        std::wstring m_strName;
    };

    // The returned row belongs to the cache. RemoveRows and Clear delete such rows, so the pointer
    // must not be kept across them.
    const CVRowSysApplicationData* FindApplication(const CUUID& applicationId);
    // By row UUID; a null output only makes sure the cache is loaded.
    void GetApplicationNames(std::map<CUUID, SApplicationName>* names);

    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& fullRow, std::uint32_t columnId) override;
    void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& fullRow) override;
    void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& fullRow) override;

protected:
    CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) override;
    // A null result makes the base skip the row in a full load and makes AddRow return false.
    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override;
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    // Used twice by the base: in the module text of the session borrowed for the load, and at the
    // start of the warning after a failed load.
    std::wstring GetLoadAllText() override;
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override;

    bool IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    void BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key) override;
    // Must agree with the column list in BuildSelectOneStatement, which selects just the name.
    std::size_t GetSelectOneColumnCount() override { return 1; }
    void BuildSelectAllStatement(std::string& out) override;
    // Must agree with BuildSelectAllStatement: the id and the name.
    std::size_t GetSelectAllColumnCount() override { return 2; }
    CRowUserTablesGeneric* CreateFullRowShell(const CUUID& rowUUID, const CVRowBaseForPrimaryKey& key,
                                              const CVRowBaseForData& data) override;
    CRowUserTablesGeneric* FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo) override;
};
