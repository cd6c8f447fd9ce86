#pragma once

// The window variant of the update-in-database-engine receiver: each event becomes a heap
// record posted to the owner window as a registered message.

#include "base/serverdata/VQZServerUpdateInDBEngineReceiverDistributor.h"
#include "base/serverdata/VReceiverWin.h"

class IVUpdateInDBEngineReceiverWin : public IVReceiverWin, public IVUpdateInDBEngineReceiver
{
public:
    struct SMessageBase1 : public CDynamicCastEnabler
    {
        std::uint16_t serverId = 0;
    };
    struct SMessageBase2 : public SMessageBase1
    {
        SUpdateInDBEngine para;
    };
    struct SMessageRowNew : public SMessageBase2
    {
        CVDBRow row;
        CVDBResultInfo resultInfo;
    };
    struct SMessageRowUpdate : public SMessageBase2
    {
        CVDBField field;
        CVDBColumnInfo columnInfo;
    };
    struct SMessageTableUnLock : public SMessageBase1
    {
        CUUID table;
        // 0 when the table is unlocked.
        std::uint16_t lockedBy = 0;
    };
    struct SMessageTableNew : public SMessageBase1
    {
        CVDBTableDesc table;
        std::wstring comment;
    };
    struct SMessageTableUpdate : public SMessageBase1
    {
        CVDBTableDesc table;
        std::wstring comment;
    };
    struct SMessageTableDelete : public SMessageBase1
    {
        CUUID table;
    };
    struct SMessageColumnNew : public SMessageBase1
    {
        CUUID table;
        CVDBColumnDesc column;
        std::wstring comment;
    };
    struct SMessageColumnUpdate : public SMessageBase1
    {
        CUUID table;
        CVDBColumnDesc column;
        std::wstring comment;
    };
    struct SMessageColumnDelete : public SMessageBase1
    {
        CUUID table;
        CUUID column;
    };
    struct SNewMessageBase : public SMessageBase2
    {
        static constexpr std::uint32_t eNew = 1;
        static constexpr std::uint32_t eChanged = 2;
        static constexpr std::uint32_t eRemoved = 3;
        std::uint32_t event = 0;
    };
    struct SNewMessageFileFolderChanged : public SNewMessageBase
    {
        explicit SNewMessageFileFolderChanged(const CRowFiles& fileRow) : row(fileRow) {}
        CRowFiles row;
    };

    static const UINT m_stcuiMessageIdRowNew;
    static const UINT m_stcuiMessageIdRowUpdate;
    static const UINT m_stcuiMessageIdRowDelete;
    static const UINT m_stcuiMessageIdTableUnLock;
    static const UINT m_stcuiMessageIdTableNew;
    static const UINT m_stcuiMessageIdTableUpdate;
    static const UINT m_stcuiMessageIdTableDelete;
    static const UINT m_stcuiMessageIdColumnNew;
    static const UINT m_stcuiMessageIdColumnUpdate;
    static const UINT m_stcuiMessageIdColumnDelete;
    // Files and folders: new (event 1), changed (2) and removed (3).
    static const UINT m_stcuiNewMessageId;

    explicit IVUpdateInDBEngineReceiverWin(HWND& ownerWindow) : IVReceiverWin(ownerWindow) {}
    ~IVUpdateInDBEngineReceiverWin() override = default;

    bool IsVisible() override { return IsOwnerVisible(); }
    void OnRowNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBRow& row,
                  const CVDBResultInfo& resultInfo) override;
    void OnRowUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBField& field,
                     const CVDBColumnInfo& columnInfo) override;
    void OnRowDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    void OnTableUnLock(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                       const std::uint16_t& lockedBy) override;
    void OnTableNew(const std::uint16_t& serverId, const CVDBTableDesc& table, const std::wstring& comment) override;
    void OnTableUpdate(const std::uint16_t& serverId, const CVDBTableDesc& table, const std::wstring& comment) override;
    void OnTableDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    void OnColumnNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBColumnDesc& column,
                     const std::wstring& comment) override;
    void OnColumnUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBColumnDesc& column,
                        const std::wstring& comment) override;
    void OnColumnDelete(const std::uint16_t& serverId, const CUUID& table, const CUUID& column) override;
    void OnFileFolderNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CRowFiles& row) override;
    void OnFileFolderChanged(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                             const CRowFiles& row) override;
    void OnFileFolderRemoved(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
};
