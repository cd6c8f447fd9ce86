/*
 * Joins the change receiver interfaces to windows and defines what the posted messages carry. A
 * notice enters through an On method and leaves as a message id plus a record, which holds the
 * server id and either a row or a primary key. Code that handles the messages must choose the
 * record type by the id: the PK record for a deletion or logout, the row record otherwise.
 */
#pragma once

// The window variants of the user and group change receivers, and the message ids of
// keywords and types, which are registered but never posted.

#include "base/serverdata/VQZServerChangedUsersEtcReceiverDistributor.h"
#include "base/serverdata/VReceiverWin.h"

class IVUserChangedReceiverWin : public IVReceiverWin, public IVUserChangedReceiver
{
public:
    // Shared by both user records, so the server id is read the same way whichever one arrives.
    struct SMessageUserBase : public CDynamicCastEnabler
    {
        std::uint16_t serverId = 0;
    };
    struct SMessageUser : public SMessageUserBase
    {
        CRowDbUser row;
    };
    struct SMessageUserPK : public SMessageUserBase
    {
        explicit SMessageUserPK(const CVRowDbUserPrimaryKey& key) : row(key) {}
        // Holds just the primary key, although the name matches the full row in SMessageUser.
        CVRowDbUserPrimaryKey row;
    };

    // Set at run time in the source file, so other code cannot use these ids as case labels and
    // must compare them with if.
    static const UINT m_stcuiMessageIdAdded;
    static const UINT m_stcuiMessageIdModified;
    static const UINT m_stcuiMessageIdDeleted;
    static const UINT m_stcuiMessageIdLoggedIn;
    static const UINT m_stcuiMessageIdLoggedOut;

    explicit IVUserChangedReceiverWin(HWND& ownerWindow) : IVReceiverWin(ownerWindow) {}
    ~IVUserChangedReceiverWin() override = default;

    // Answers for the interface with the state of the owner window.
    bool IsVisible() override { return IsOwnerVisible(); }
    void OnAdded(const std::uint16_t& serverId, const CRowDbUser& row) override;
    void OnModified(const std::uint16_t& serverId, const CRowDbUser& row) override;
    void OnDeleted(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key) override;
    void OnLoggedIn(const std::uint16_t& serverId, const CRowDbUser& row) override;
    void OnLoggedOut(const std::uint16_t& serverId, const CVRowDbUserPrimaryKey& key) override;
};

class IVGroupChangedReceiverWin : public IVReceiverWin, public IVGroupChangedReceiver
{
public:
    struct SMessageGroupBase : public CDynamicCastEnabler
    {
        std::uint16_t serverId = 0;
    };
    struct SMessageGroup : public SMessageGroupBase
    {
        CRowDbGroup row;
    };
    struct SMessageGroupPK : public SMessageGroupBase
    {
        explicit SMessageGroupPK(const CVRowDbGroupPrimaryKey& key) : row(key) {}
        CVRowDbGroupPrimaryKey row;
    };

    // The names repeat those of the user class, but the class name is part of the registered text,
    // which keeps the two sets apart.
    static const UINT m_stcuiMessageIdAdded;
    static const UINT m_stcuiMessageIdModified;
    static const UINT m_stcuiMessageIdDeleted;

    explicit IVGroupChangedReceiverWin(HWND& ownerWindow) : IVReceiverWin(ownerWindow) {}
    ~IVGroupChangedReceiverWin() override = default;

    bool IsVisible() override { return IsOwnerVisible(); }
    void OnAdded(const std::uint16_t& serverId, const CRowDbGroup& row) override;
    void OnModified(const std::uint16_t& serverId, const CRowDbGroup& row) override;
    void OnDeleted(const std::uint16_t& serverId, const CVRowDbGroupPrimaryKey& key) override;
};

// Registered like the others; no receiver posts them.
class IVKeywChangedReceiverWin
{
public:
    static const UINT m_stcuiMessageIdAdded;
    static const UINT m_stcuiMessageIdModified;
    static const UINT m_stcuiMessageIdDeleted;
};

class IVTypeChangedReceiverWin
{
public:
    static const UINT m_stcuiMessageIdAdded;
    static const UINT m_stcuiMessageIdModified;
    static const UINT m_stcuiMessageIdDeleted;
};
