/*
 * Declares a cache of text rows addressed by a two-part key, along with the listener interface for
 * its changes. The cache class fills in the hooks of its base: they turn a full table row into a
 * key row and a data row, build the select statements and pass notifications on. Both small row
 * classes number their own columns from 1, independently of the column ids of the table. Subjects
 * and descriptions each have a static string pool, shared by the caches of all servers.
 */
#pragma once

// The alert definitions of a server's "sys_Alert" table: per application id and level, the
// subject and the description, followed through the table's row notifications and announced
// to the views that subscribe (CVQZServerDataAlertsUpdateReceiver).

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSysAlert.h"
#include "base/serverdata/VQZServerDataBaseForDBEngine.h"
#include "base/serverdata/VQZStringPool.h"
#include "base/serverdata/VRowTextData.h"
#include "base/servers/VUpdateReceiver.h"

#include <cstdint>
#include <map>
#include <string>

// Column 1 holds the application id and column 2 the level, so one application can have several
// alerts at different levels. The getters read by these numbers and types; a change in the
// constructor must be repeated in them.
class CVRowSysAlertPrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    CVRowSysAlertPrimaryKey(const CUUID& applicationId, const short& level)
    {
        AddColumn(1, applicationId);
        AddColumn(2, level);
    }
    CVRowSysAlertPrimaryKey(const CVRowSysAlertPrimaryKey&) = default;
    ~CVRowSysAlertPrimaryKey() override = default;
    // Both clone methods make the same full copy and differ only in the returned type. The caller
    // owns the new object.
    CRow* Clone() const override { return new CVRowSysAlertPrimaryKey(*this); }
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowSysAlertPrimaryKey(*this); }

    const CUUID& GetApplicationID() const { return GetColumn<CUUID>(1); }
    short GetLevel() const { return GetColumn<short>(2); }
};

// The argument order fixes the meaning of the columns. Both texts have the same type, so swapping
// them would still compile and silently exchange subject and description.
class CVRowSysAlertData : public CVRowTextData
{
public:
    CVRowSysAlertData(const std::wstring* subject, const std::wstring* description)
    {
        SetText(1, subject);
        SetText(2, description);
    }
    CVRowSysAlertData(const CVRowSysAlertData&) = default;
    CRow* Clone() const override { return new CVRowSysAlertData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowSysAlertData(*this); }

    std::wstring GetSubject() const { return TextOf(1); }
    std::wstring GetDescription() const { return TextOf(2); }
};

// By default each question is declined and each event ignored, so a view overrides only the pairs
// it needs: a Wants method and its On method. The server id in each call lets one receiver tell
// several servers apart.
class CVQZServerDataAlertsUpdateReceiver : public IVUpdateReceiver
{
public:
    ~CVQZServerDataAlertsUpdateReceiver() override = default;

    virtual bool WantsSubjectChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key) { return false; }
    virtual bool WantsDescriptionChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key)
    {
        return false;
    }
    virtual bool WantsDeleted(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key) { return false; }
    // Has no key parameter, so additions can be accepted or declined only per server.
    virtual bool WantsAdded(const std::uint16_t& serverId) { return false; }
    virtual void OnSubjectChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                                  const std::wstring& subject)
    {
    }
    virtual void OnDescriptionChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                                      const std::wstring& description)
    {
    }
    // Passes the key alone; a view that needs the old texts must have kept them itself.
    virtual void OnDeleted(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key) {}
    virtual void OnAdded(const std::uint16_t& serverId, const CRowSysAlert& row) {}
};

class CVQZServerDataAlerts : public CVQZServerDataBaseForDBEngine
{
public:
    // One alert of GetAlertSubjects and GetAlertDescriptions: its key and the text.
    struct SAlertText
    {
        CUUID m_uuidApplication;
        // Unsigned and 32 bits wide here, while the key row and FindAlert use a short.
        std::uint32_t m_uiLevel = 0;
        // Subject or description, depending on the getter that filled the map; the entry itself
        // does not tell which.
        std::wstring m_strText;
    };
    using SAlertSubject = SAlertText;

    static CVQZStringPool m_stcSubjectPool;
    static CVQZStringPool m_stcDescriptionPool;

    explicit CVQZServerDataAlerts(const std::uint16_t& serverId) : CVQZServerDataBaseForDBEngine(serverId) {}
    ~CVQZServerDataAlerts() override = default;

    // By row UUID; a null output only makes sure the cache is loaded.
    void GetAlertSubjects(std::map<CUUID, SAlertText>* subjects);
    // The same with the descriptions.
    void GetAlertDescriptions(std::map<CUUID, SAlertText>* descriptions);
    const CVRowSysAlertData* FindAlert(const CUUID& applicationId, short level);

    void NotifyUpdated(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& fullRow, std::uint32_t columnId) override;
    void NotifyDeleted(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CVRowBaseForPrimaryKey& key,
                       const CRow& fullRow) override;
    void NotifyAdded(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& fullRow) override;

protected:
    // The base passes a null existing row to get a new one, and a cached row to have it changed in
    // place. MergeFullRows ignores the result in the second case, so the cached object itself must
    // be updated.
    CVRowBaseForData* CreateDataRow(const CRow* fullRow, CVRowBaseForData* existing) override;
    void GetAlertTexts(std::map<CUUID, SAlertText>* texts, unsigned int column);
    CVRowBaseForPrimaryKey* CreatePrimaryKey(const CRow* fullRow) override;
    std::wstring GetLoadOneText(const CVRowBaseForPrimaryKey* key) override;
    std::wstring GetLoadAllText() override;
    CVRowBaseForData* CreateDataRowForKey(const CVRowBaseForPrimaryKey* key) override;

    bool IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    void BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key) override;
    std::size_t GetSelectOneColumnCount() override { return 2; }
    void BuildSelectAllStatement(std::string& out) override;
    std::size_t GetSelectAllColumnCount() override { return 4; }
    CRowUserTablesGeneric* CreateFullRowShell(const CUUID& rowUUID, const CVRowBaseForPrimaryKey& key,
                                              const CVRowBaseForData& data) override;
    CRowUserTablesGeneric* FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo) override;
};
