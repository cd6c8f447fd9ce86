/*
 * Defines the records that travel from the handlers to the window. Each starts with a kind and a
 * server id; the window reads the kind first and then casts to the struct that belongs to it. The
 * records own copies of their contents and so do not depend on the cache after posting.
 */
#pragma once

// The window variant of the add-on template groups receiver: every announcement becomes the
// registered message m_stcuiMessageId with a heap record in WPARAM that the window deletes.
// The window keeps the filters of its choice; the handlers here post.

#include "base/serverdata/VQZServerDataAddOnTemplateGroupsUpdateReceiver.h"
#include "base/serverdata/VReceiverWin.h"

#include <memory>
#include <string>

class CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin : public IVReceiverWin,
                                                           public CVQZServerDataAddOnTemplateGroupsUpdateReceiver
{
public:
    // The kind decides the cast, so a new value needs a matching record.
    enum EKind : std::uint32_t
    {
        eNameChanged = 1,
        eSortIDChanged = 2,
        eParentIDChanged = 3,
        eDeleted = 4,
        eAdded = 5,
    };

    // Common head of the records, and the type to which a window can cast before it knows the
    // kind.
    struct SMessageBase : public CDynamicCastEnabler
    {
        SMessageBase(std::uint32_t kind, std::uint16_t serverId) : m_uiKind(kind), m_usServerId(serverId) {}
        std::uint32_t m_uiKind;
        std::uint16_t m_usServerId;
    };
    // Adds the group's key. It is also the complete record for eDeleted, which is why the kind is
    // a parameter here, while the structs derived from it set their own.
    struct SMessageBasePK : public SMessageBase
    {
        SMessageBasePK(std::uint32_t kind, std::uint16_t serverId, const CKey& key)
            : SMessageBase(kind, serverId), m_Key(key)
        {
        }
        CKey m_Key;
    };
    struct SMessageNameChanged : public SMessageBasePK
    {
        SMessageNameChanged(std::uint16_t serverId, const CKey& key, std::string name)
            : SMessageBasePK(eNameChanged, serverId, key), m_strName(std::move(name))
        {
        }
        std::string m_strName;
    };
    struct SMessageSortIDChanged : public SMessageBasePK
    {
        SMessageSortIDChanged(std::uint16_t serverId, const CKey& key, std::int32_t sortId)
            : SMessageBasePK(eSortIDChanged, serverId, key), m_iSortID(sortId)
        {
        }
        std::int32_t m_iSortID;
    };
    // Has three states: no pointer for an absent column, a null UUID for an empty parent, or the
    // parent's id.
    struct SMessageParentIDChanged : public SMessageBasePK
    {
        // Copies the UUID because NotifyUpdated passes the address of a local variable.
        SMessageParentIDChanged(std::uint16_t serverId, const CKey& key, const CUUID* parent)
            : SMessageBasePK(eParentIDChanged, serverId, key),
              m_pParentID(parent ? std::make_unique<CUUID>(*parent) : nullptr)
        {
        }
        std::unique_ptr<CUUID> m_pParentID; // none when the row held no "ParentID"
    };
    // Carries the whole row and no key; the window takes the group id from the row.
    struct SMessageAdded : public SMessageBase
    {
        SMessageAdded(std::uint16_t serverId, const CRowSysAddOnTemplateGroup& row)
            : SMessageBase(eAdded, serverId), m_Row(row)
        {
        }
        CRowSysAddOnTemplateGroup m_Row;
    };

    static const UINT m_stcuiMessageId;

    explicit CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin(HWND& ownerWindow) : IVReceiverWin(ownerWindow) {}
    ~CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin() override = default;

    void OnNameChanged(const std::uint16_t& serverId, const CKey& key, const std::string& name) override;
    void OnSortIDChanged(const std::uint16_t& serverId, const CKey& key, const std::int32_t& sortId) override;
    void OnParentIDChanged(const std::uint16_t& serverId, const CKey& key, const CUUID* parent) override;
    void OnDeleted(const std::uint16_t& serverId, const CKey& key) override;
    void OnAdded(const std::uint16_t& serverId, const CRowSysAddOnTemplateGroup& row) override;
    // Virtual, so a window can replace the owner's visibility with a test of its own.
    virtual bool IsVisible() { return IsOwnerVisible(); }
};
