#pragma once

#include "base/abstractdata/RowContainingTCPConnection.h"
#include "base/platform/kezdbi/KezDbTerminalCommands.h"

#include <string>

// A machine running the terminal service, as it announced itself: the row of its
// connection plus the terminal's view of its naming service and server. Its handler turns
// the terminal's state reports into messages for the owner window (see
// CTCPConnectionHandlerForTCPConnectionContainedInRowTerminal). Terminals are told apart
// by their number alone.
class CRowTerminal : public CRowContainingTCPConnection, public CImageableSmall
{
public:
    enum EColumn : unsigned int
    {
        eColTerminalNumber = 1,
        eColServerInfo = 8,
        eColNamingServiceInfo = 9,
        eColServer = 10,
        eColServerHost = 11,
        eColServerPort = 12,
        eColServerUp = 13,
        eColServerKnown = 14, // already one of the console's servers
        eColNamingService = 15,
        eColNamingServicePort = 16,
        eColNamingServiceUp = 17,
    };

    static constexpr const wchar_t* kNotAvailable = L"N/A";

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColTerminalNumber}) {}
    };
    static const CKey& GetKey();

    // name, port and infos are the terminal's announcement; serverKnown tells whether its
    // server is one of the console's servers already.
    CRowTerminal(HWND ownerWindow, unsigned int number, const ACE_INET_Addr& address, const std::wstring& name,
                 unsigned short port, const CKezDbTerminalCommands::SMainInfos& infos, bool serverKnown,
                 const std::wstring* hostNetworkIP = nullptr, ADMT<std::wstring>* hostNetworkName = nullptr,
                 ADMT<unsigned long>* hostNetworkNameDuration = nullptr);
    // Finishes the connection before the row goes.
    ~CRowTerminal() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }

    CTCPConnectionHandler* CreateTCPConnectionHandler() override;
    WPARAM GetRowMessageParam() override { return reinterpret_cast<WPARAM>(this); }

    unsigned int GetTerminalNumber() const { return GetColumn<unsigned int>(eColTerminalNumber); }

    // The commands that start a service on the terminal's machine, sent within timeoutMs;
    // true when the whole text went out, and then the start is pending.
    bool SendStartServerCommand(int timeoutMs);
    bool SendStartNamingServiceCommand(int timeoutMs);
    bool IsStartServerPending() const { return m_bStartServerPending; }
    bool IsStartNamingServicePending() const { return m_bStartNamingServicePending; }
    void ClearStartServerPending() { m_bStartServerPending = false; }
    void ClearStartNamingServicePending() { m_bStartNamingServicePending = false; }

    // Columns 8 and 10 to 14 from a server report; with updateImage the image follows, the
    // naming service counting as up when namingServiceUp says so or column 17 does. True
    // when every column was set.
    bool SetServerInfo(const std::wstring& server, const std::wstring& host, unsigned short port, bool up,
                       bool loggedIn, const bool* namingServiceUp = nullptr, bool updateImage = true);
    // Columns 9 and 15 to 17 from a naming-service report; the image as above, the server
    // counting as up when serverUp says so or column 13 does.
    bool SetNamingServiceInfo(const std::wstring& host, unsigned short port, bool up, const bool* serverUp = nullptr,
                              bool updateImage = true);
    // Column 8: "name@host:port", with " +" when logged in; "N/A" when the name or host is
    // empty or the port 0.
    static std::wstring GetServerInfoText(const std::wstring& server, const std::wstring& host, unsigned short port,
                                          bool up, bool loggedIn);
    // Column 9: "host:port"; "N/A" when the host is empty or the port 0.
    static std::wstring GetNamingServiceInfoText(const std::wstring& host, unsigned short port, bool up);

    // The small image of a naming-service and server state: 0 both down, 1 naming service
    // up, 2 server up, 3 both up.
    static int GetStateImage(bool namingServiceUp, bool serverUp);
    static std::wstring BuildServerInfo(const std::wstring& server, const std::wstring& host, unsigned short port,
                                        bool serverKnown);
    static std::wstring BuildNamingServiceInfo(const std::wstring& namingService, unsigned short port);

private:
    bool ColumnFlag(unsigned int column) const;

    // Written and read on the owner window's thread only.
    bool m_bStartServerPending = false;
    bool m_bStartNamingServicePending = false;
};
