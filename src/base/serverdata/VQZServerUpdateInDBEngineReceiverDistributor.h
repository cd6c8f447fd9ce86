#pragma once

// The per-server distributor of the changes in the server's database engine (tables,
// columns, rows, files and folders). On the user-interface thread it completes each record
// with what its receivers need (descriptions and comments, the row read back, the file row)
// and calls their event operations.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBColumnDesc.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/kezdbi/VDBTableDesc.h"
#include "base/serverdata/VQZServerNotificationReceiverDistributorBase.h"
#include "base/servers/KezDbIUpdateInDBEngineDistributor.h"

#include <cstdint>
#include <string>

// Stands in for a folder identifier that older servers do not send.
extern const CUUID g_uuidUnknownFolder;

class IVUpdateInDBEngineReceiver : public IVQZServerNotificationReceiver<CKezDbI::SUpdateInDBEngine>
{
public:
    using SUpdateInDBEngine = CKezDbI::SUpdateInDBEngine;

    ~IVUpdateInDBEngineReceiver() override = default;

    bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override = 0;
    // Visible receivers are called first.
    virtual bool IsVisible() { return false; }

    // Every event operation does nothing here.
    virtual void OnRowNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBRow& row,
                          const CVDBResultInfo& resultInfo)
    {
    }
    virtual void OnRowUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBField& field,
                             const CVDBColumnInfo& columnInfo)
    {
    }
    virtual void OnRowDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item) {}
    // lockedBy: the locking user's id, 0 when the table was unlocked.
    virtual void OnTableUnLock(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                               const std::uint16_t& lockedBy)
    {
    }
    virtual void OnTableNew(const std::uint16_t& serverId, const CVDBTableDesc& table, const std::wstring& comment) {}
    virtual void OnTableUpdate(const std::uint16_t& serverId, const CVDBTableDesc& table, const std::wstring& comment)
    {
    }
    virtual void OnTableDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item) {}
    virtual void OnColumnNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBColumnDesc& column,
                             const std::wstring& comment)
    {
    }
    virtual void OnColumnUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                const CVDBColumnDesc& column, const std::wstring& comment)
    {
    }
    virtual void OnColumnDelete(const std::uint16_t& serverId, const CUUID& table, const CUUID& column) {}
    virtual void OnFileFolderNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CRowFiles& row) {}
    virtual void OnFileFolderChanged(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CRowFiles& row)
    {
    }
    virtual void OnFileFolderRemoved(const std::uint16_t& serverId, const SUpdateInDBEngine& item) {}
};

class CVQZServerUpdateInDBEngineReceiverDistributor
    : public CVQZServerNotificationReceiverDistributorBaseSimple<CKezDbI::SUpdateInDBEngine,
                                                                 CKezDbIUpdateInDBEngineReceiver>
{
public:
    using SUpdateInDBEngine = CKezDbI::SUpdateInDBEngine;

    static constexpr const char* kThreadNamePrefix = "DispServerUInDBERecvDist-";

    // The thread name is the prefix and the server id in decimal.
    CVQZServerUpdateInDBEngineReceiverDistributor(const std::uint16_t& serverId, const DBVERSION& serverVersion);
    ~CVQZServerUpdateInDBEngineReceiverDistributor() override;

    // True for kinds above 4 while the set has an active receiver.
    bool HasActiveReceivers(const SUpdateInDBEngine& item) override;
    bool GetProcessingText(const SUpdateInDBEngine& item, std::wstring& text) override;
    bool ProcessNotification(const SUpdateInDBEngine& item, ReceiverMap& receivers, CKezDbServerBase*& session,
                             CVExecuteSessions* pool) override;
    void OnActivityChanged(IVUpdateDistributor* set, bool active) override;

    // Callback thread: adapts the record to the server's version and queues it; a move is
    // followed by a removal from the old folder and a creation in the new one.
    void OnNotification(const SUpdateInDBEngine& item) override;

    // The name of a kind after "eUpdateNotification" ("FolderCreated"); empty for a kind
    // without one.
    static const char* GetKindName(std::uint32_t kind);
    // The request mask of CRowFiles::FillColumns for a file or folder kind; 0 for one that
    // reads nothing.
    static std::uint32_t GetFillMask(std::uint32_t kind);
};
