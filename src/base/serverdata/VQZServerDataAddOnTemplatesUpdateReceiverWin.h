/*
 * Defines the records that carry template changes to a window, and the receiver that creates them.
 * The records form a small hierarchy: a base with kind, server and stage, a layer that adds the
 * key, and leaves that add the new value. A window reads the kind first and then casts to the
 * matching record type. Only the handlers are overridden here, so the inherited filters keep
 * answering false until a further subclass says which changes it wants.
 */
#pragma once

// The window variant of the add-on templates receiver: every announcement becomes the
// registered message m_stcuiMessageId with a heap record in WPARAM that the window deletes.
// Kinds 1 to 9 are the changed column numbers of "sys_AddOn_Template".

#include "base/serverdata/VQZServerDataAddOnTemplatesUpdateReceiver.h"
#include "base/serverdata/VReceiverWin.h"

#include <memory>
#include <string>

class CVQZServerDataAddOnTemplatesUpdateReceiverWin : public IVReceiverWin,
                                                      public CVQZServerDataAddOnTemplatesUpdateReceiver
{
public:
    // These numbers differ from CVRowSysAddOnTemplateData::EColumn, where the group is 3 and the
    // stage 4; here the stage is 3 and the group 8. Do not use one set in place of the other.
    // Deletion and addition are not columns and take the numbers after the last one.
    enum EKind : std::uint32_t
    {
        eNameChanged = 1,
        eSortIDChanged = 2,
        eStageIDChanged = 3,
        eTypeIDChanged = 4,
        eModifiedByChanged = 5,
        eModifiedAtChanged = 6,
        eDataChanged = 7,
        eGroupIDChanged = 8,
        eAdvancedInfoChanged = 9,
        eDeleted = 10,
        eAdded = 11,
    };

    // Common head of all records, readable before the concrete type is known. Server and stage are
    // held by value, since the handlers receive them as references.
    struct SMessageBase : public CDynamicCastEnabler
    {
        SMessageBase(std::uint32_t kind, std::uint16_t serverId, std::int32_t stage)
            : m_uiKind(kind), m_usServerId(serverId), m_iStage(stage)
        {
        }
        std::uint32_t m_uiKind;
        std::uint16_t m_usServerId;
        std::int32_t m_iStage;
    };
    // Used directly for deletions and as the base of every column change. A cast to this type
    // therefore succeeds for kinds 1 to 10, and only m_uiKind separates a deletion from a change.
    struct SMessageBasePK : public SMessageBase
    {
        SMessageBasePK(std::uint32_t kind, std::uint16_t serverId, std::int32_t stage, const CKey& key)
            : SMessageBase(kind, serverId, stage), m_Key(key)
        {
        }
        CKey m_Key;
    };
    // Serves both eNameChanged and eDataChanged, so m_strText is a name or the definition's XML
    // depending on m_uiKind.
    struct SMessageStringChanged : public SMessageBasePK
    {
        // The text is taken by value and then moved into the member, so a caller's string is
        // copied once, not twice.
        SMessageStringChanged(std::uint32_t kind, std::uint16_t serverId, std::int32_t stage, const CKey& key,
                              std::string text)
            : SMessageBasePK(kind, serverId, stage, key), m_strText(std::move(text))
        {
        }
        std::string m_strText;
    };
    // Has a type of its own because the sort ID is 32 bits wide and would not fit the 16-bit value
    // of SMessageShortChanged.
    struct SMessageSortIDChanged : public SMessageBasePK
    {
        SMessageSortIDChanged(std::uint16_t serverId, std::int32_t stage, const CKey& key, std::int32_t sortId)
            : SMessageBasePK(eSortIDChanged, serverId, stage, key), m_iSortID(sortId)
        {
        }
        std::int32_t m_iSortID;
    };
    // Serves eStageIDChanged, eTypeIDChanged and eModifiedByChanged. For a stage change, m_sValue
    // comes from the changed column while m_iStage is the stage handed to the handler.
    struct SMessageShortChanged : public SMessageBasePK
    {
        SMessageShortChanged(std::uint32_t kind, std::uint16_t serverId, std::int32_t stage, const CKey& key,
                             std::int16_t value)
            : SMessageBasePK(kind, serverId, stage, key), m_sValue(value)
        {
        }
        std::int16_t m_sValue;
    };
    struct SMessageModifiedAtChanged : public SMessageBasePK
    {
        SMessageModifiedAtChanged(std::uint16_t serverId, std::int32_t stage, const CKey& key, const CTimeVQZA& time)
            : SMessageBasePK(eModifiedAtChanged, serverId, stage, key), m_Time(time)
        {
        }
        CTimeVQZA m_Time;
    };
    // Makes its own copy of the UUID, so the caller's pointer need not stay valid. The unique_ptr
    // frees that copy with the record and also makes the record impossible to copy.
    struct SMessageGroupIDChanged : public SMessageBasePK
    {
        SMessageGroupIDChanged(std::uint16_t serverId, std::int32_t stage, const CKey& key, const CUUID* group)
            : SMessageBasePK(eGroupIDChanged, serverId, stage, key),
              m_pGroupID(group ? std::make_unique<CUUID>(*group) : nullptr)
        {
        }
        std::unique_ptr<CUUID> m_pGroupID; // none when the row held no "GroupID"
    };
    // Keeps null apart from an empty text: a null pointer stays null, while an empty string
    // becomes a pointer to an empty string. Test m_pText before reading it.
    struct SMessageAdvancedInfoChanged : public SMessageBasePK
    {
        SMessageAdvancedInfoChanged(std::uint16_t serverId, std::int32_t stage, const CKey& key,
                                    const std::string* text)
            : SMessageBasePK(eAdvancedInfoChanged, serverId, stage, key),
              m_pText(text ? std::make_unique<std::string>(*text) : nullptr)
        {
        }
        std::unique_ptr<std::string> m_pText; // none when the row held no "AdvancedInfo"
    };
    // Derives from SMessageBase, not SMessageBasePK, so a cast to the key record fails for
    // additions; check for eAdded before asking for m_Key.
    struct SMessageAdded : public SMessageBase
    {
        SMessageAdded(std::uint16_t serverId, std::int32_t stage, const CRowSysAddOnTemplate& row)
            : SMessageBase(eAdded, serverId, stage), m_Row(row)
        {
        }
        CRowSysAddOnTemplate m_Row;
    };

    // One number for all kinds and all instances of this receiver.
    static const UINT m_stcuiMessageId;

    // Takes the window handle by non-const reference, so the argument must be an HWND variable and
    // not a temporary.
    explicit CVQZServerDataAddOnTemplatesUpdateReceiverWin(HWND& ownerWindow) : IVReceiverWin(ownerWindow) {}
    ~CVQZServerDataAddOnTemplatesUpdateReceiverWin() override = default;

    void OnNameChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                       const std::string& name) override;
    void OnSortIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                         const std::int32_t& sortId) override;
    void OnStageIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                          const std::int16_t& stageId) override;
    void OnTypeIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                         const std::int16_t& typeId) override;
    void OnModifiedByChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                             const std::int16_t& userId) override;
    void OnModifiedAtChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                             const CTimeVQZA& time) override;
    void OnDataChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                       const std::string& xml) override;
    void OnGroupIDChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                          const CUUID* group) override;
    void OnAdvancedInfoChanged(const std::uint16_t& serverId, const Stage& stage, const CKey& key,
                               const std::string* text) override;
    void OnDeleted(const std::uint16_t& serverId, const Stage& stage, const CKey& key) override;
    void OnAdded(const std::uint16_t& serverId, const Stage& stage, const CRowSysAddOnTemplate& row) override;
    // Virtual, so a subclass can replace the owner window's visibility with a rule of its own.
    virtual bool IsVisible() { return IsOwnerVisible(); }
};
