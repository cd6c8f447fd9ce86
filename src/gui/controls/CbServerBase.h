#pragma once

// The logic of a server combo box: fills, empties, enables and selects it through CCbServerI
// and keeps the window's current server. Every entry carries its server id as item data; the
// "All servers" entry carries 255 and, when supported, is shown while two or more servers are.

#include "gui/controls/ChangeServerBase.h"

#include <cstdint>
#include <set>
#include <string>

class CKezDbServer;
class CKezDbServerList;

class CCbServerI
{
public:
    virtual ~CCbServerI() = default;

    virtual std::uint16_t GetServerOfItem(int index) = 0;
    virtual int GetCount() = 0;
    virtual int SetCurSel(int index) = 0;
    virtual int GetCurSel() = 0;
    virtual bool EnableCombo(bool enable) = 0;
    // The new entry's index; the entry lands at its sorted place, "All servers" first.
    virtual int AddString(const std::wstring& text) = 0;
    virtual int InsertAllServers() = 0;
    // The remaining count.
    virtual int DeleteString(int index) = 0;
    virtual void GetLBText(int index, std::wstring& text) = 0;
    virtual int SetServerOfItem(int index, std::uint16_t serverId) = 0;
    // 1 dialog combo box, 2 toolbar combo box.
    virtual int GetComboType() = 0;
};

class CCbServerBase : public CChangeServerBase
{
public:
    static constexpr std::uint16_t kAllServers = 255;

    // list: the owning window's list, whose attached servers may become current.
    CCbServerBase(CCbServerI* comboBox, const CKezDbServerList* list, bool the_bDoCallOnAfterChangingServer,
                  bool the_bDoCallOnBeforeChangingServer, bool supportAllServers);
    ~CCbServerBase() override;

    // Resource 151, "All servers" when that is empty; loaded once.
    static const std::wstring& GetAllServersText();

    // Binds the combo box; a null one, or a second binding, is a failed assertion, and the
    // given one is stored either way.
    void SetComboBox(CCbServerI* comboBox);
    CCbServerI* GetComboBox() const;

    int AddServerToCb(CKezDbServer* server, bool select);
    void RemoveServerFromCb(std::uint16_t serverId, bool selectOther, bool detachingAll);
    void AddSupportAllServers(bool select);
    void RemoveSupportAllServers(std::uint16_t selectId, bool force);
    bool IsSupportAllServers() const { return m_bSupportAllServers; }

    bool SelChangeServer();
    bool IsServerChanged(std::uint16_t* newServer = nullptr) const;
    bool SetToNewServer(std::uint16_t serverId);
    bool SelectServer(std::uint16_t serverId);
    void EnDisableCbServer();

    // The forms for a combo box without a window's current server: no "All servers"
    // handling and no change notifications. AddServerToCb answers the new entry's index
    // (0 without a combo box); SelectServer whether the server's entry is selected now.
    static int AddServerToCb(CCbServerI* comboBox, CKezDbServer* server, bool select);
    static void RemoveServerFromCb(CCbServerI* comboBox, std::uint16_t serverId, bool selectOther);
    static bool SelectServer(CCbServerI* comboBox, std::uint16_t serverId);
    static void EnDisableCbServer(CCbServerI* comboBox);

    static int GetIndexOfServer(CCbServerI* comboBox, std::uint16_t serverId);
    static void GetServersOfCb(CCbServerI* comboBox, std::set<std::uint16_t>& serverIds);
    static bool IsEnableable(CCbServerI* comboBox);

private:
    CCbServerI* m_pComboBox = nullptr;
    const CKezDbServerList* m_pList = nullptr;
    bool m_bSupportAllServers = false;
};
