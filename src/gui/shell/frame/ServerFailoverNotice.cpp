/*
 * Builds the chat lines that tell of a server change and holds the process-wide target for such
 * lines. The builder depends on nothing but the notice it is given, while the target is one plain
 * pointer with a line-dropping object behind it, so GetChatLines has something to return before a
 * target is set.
 */
#include "gui/shell/frame/ServerFailoverNotice.h"

namespace kez::shell {

namespace {

class CNoChatLines : public IChatLines
{
public:
    bool HasChatWindow() const override { return false; }
    void AddChatLine(const std::wstring&) override {}
};

CNoChatLines g_noChatLines;
IChatLines* g_chatLines = nullptr;

} // namespace

IChatLines* SetChatLines(IChatLines* p)
{
    // Handing back the earlier target lets a caller restore it. The pointer is not owned, so its
    // object must live until another target or null is set.
    IChatLines* previous = g_chatLines;
    g_chatLines = p;
    return previous;
}

IChatLines& GetChatLines()
{
    return g_chatLines ? *g_chatLines : g_noChatLines;
}

std::vector<std::wstring> BuildServerChangeLines(const SServerChangeNotice& n)
{
    const std::wstring& t = n.stamp;
    const std::wstring app = L"[" + n.application + L"]: ";
    std::vector<std::wstring> lines;
    if (n.kind == kServerChangeIgnored) {
        std::wstring line = t + L"Server change request ignored.";
        if (n.lockedOnServer)
            line += L" (Session is locked to server '" + n.server + L"')";
        lines.push_back(line);
        return lines;
    }
    // Every kind but 2 and 3 ends here with one line, for instance kind 0 with redirected set.
    if (n.kind != kServerChangeFailed) {
        if (n.redirected)
            lines.push_back(t + app + L"'" + n.server + L"' is down! Reconnected to replication server '" + n.partner +
                            L"'!");
        else
            lines.push_back(t + app + L"'" + n.server +
                            L"' is alive again! Reconnected back from replication server '" + n.partner + L"'!");
        return lines;
    }
    if (n.replicationDown)
        lines.push_back(t + app + L"Replication server '" + n.server + L"' is down! Reconnection to main server '" +
                        n.partner + L"' is not supported!");
    else if (n.redirected)
        lines.push_back(t + app + L"'" + n.server +
                        L"' is alive again! But: Reconnection back from replication server '" + n.partner +
                        L"' failed!");
    else
        lines.push_back(t + app + L"'" + n.server + L"' is down! But: Reconnection to replication server '" +
                        n.partner + L"' failed!");
    // A failed change gives two lines, the reason first and then this one.
    lines.push_back(t + app + L"Automatically disconnected from '" + n.server + L"'!");
    return lines;
}

} // namespace kez::shell
