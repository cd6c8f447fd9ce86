#pragma once

// The list rows of the configured deploy agents. A row holds its own agent; its columns
// refer to the agent's fields, so that every change of the agent shows at once:
// 1 IP address, 2 UDP port, 3 receive time-out in ms, 4 name, 5 transfer blocks.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"
#include "base/options/VAgent.h"

#include <string>

class CRowAgentPrimaryKey : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColIPAddress = 1,
        eColUDPPort = 2,
        eColUDPReceiveTimeout = 3,
        eColName = 4,
        eColTransferBufferSize = 5,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColIPAddress}) {}
    };
    static const CKey& GetKey();

    CRowAgentPrimaryKey() = default;
    CRowAgentPrimaryKey(const CRowAgentPrimaryKey&) = default;
    ~CRowAgentPrimaryKey() override = default;
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
};

class CRowAgent : public CRowAgentPrimaryKey, public CColorable
{
public:
    // The text colour of the address of an agent that did not answer its check.
    static constexpr unsigned long kNotReachableColor = 0x0000FF;

    explicit CRowAgent(const CVAgent& agent);
    // Copies the agent, not the colours.
    CRowAgent(const CRowAgent& other);
    CRowAgent& operator=(const CRowAgent&) = delete;
    ~CRowAgent() override;

    // A row of a new agent: no address or name, the default port, time-out and size.
    CRow* CreateNew() const override;
    CRow* Clone() const override;
    KEZ_ROW_FORWARD_COLORABLE

    const CVAgent& GetAgent() const { return m_agent; }
    // All five fields.
    void SetAgent(const CVAgent& agent);
    void SetName(const std::wstring& name);
    // The address in red, or no longer.
    void MarkNotReachable();
    void ClearNotReachable();
    bool IsMarkedNotReachable() const;

private:
    void SetColumnsFromAgent();

    CVAgent m_agent;
};

class CRowAgentCheckable : public CRowAgent, public CCheckable
{
public:
    explicit CRowAgentCheckable(const CVAgent& agent) : CRowAgent(agent) {}
    CRowAgentCheckable(const CRowAgentCheckable& other) = default;
    ~CRowAgentCheckable() override = default;

    // Checked.
    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowAgentCheckable(*this); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};
