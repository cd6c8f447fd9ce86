#pragma once

// The XML form of a deploy-task command: an "NKEZXML" envelope of version 1 whose first
// "KEZApplication" element has "func" = "KezDbDeployTaskCommand" and holds the sections
// "SourceServer", "DestinationServers", "Options", "DeployListSearch", "DeployListFiles" and
// "DeployListDifferences". The text is outside input, written by other consoles and agents: a
// text that is no command, or holds a value its field cannot take (a number that is no whole
// decimal number or lies outside its field's range, markup where a text belongs, a list beyond
// the cap), is refused as a whole. It only clears the command's valid flag and gives the reason.

#include "base/abstractdata/VXMLDeployTaskCommand.h"

#include <cstddef>
#include <string>

class CVXMLDeployTaskCommandIO
{
public:
    // Texts above this size (in UTF-8) are no command and are not parsed, since a document takes
    // several times its text in memory; the cap of the alerts and VR setups exchange files.
    static constexpr std::size_t kMaxTextBytes = 16 * 1024 * 1024;
    // '<' and '=' of the text together: each node and attribute needs one.
    static constexpr std::size_t kMaxNodes = 3'000'000;
    // A list (targets, objects, search entries, keywords, UUIDs, type codes) of more entries
    // refuses the command.
    static constexpr std::size_t kMaxListEntries = 1000000;

    // Keeps the text and reads it into the command at once.
    explicit CVXMLDeployTaskCommandIO(const std::wstring& text = std::wstring(),
                                      const CVXMLDeployTaskCommand& command = CVXMLDeployTaskCommand());
    CVXMLDeployTaskCommandIO(const CVXMLDeployTaskCommandIO&) = default;
    CVXMLDeployTaskCommandIO& operator=(const CVXMLDeployTaskCommandIO&) = default;
    virtual ~CVXMLDeployTaskCommandIO();

    // Replaces the text by the XML form of the command.
    virtual void Write();
    // Keeps the text and fills the command from it. A refused text leaves the command as it
    // was, with its valid flag false and the reason (GetInvalidReason). The result is that flag.
    virtual bool Read(const std::wstring& text);

    // Whether the text reads as a deploy-task command.
    static bool IsDeployTaskCommand(const std::wstring& text);

    const CVXMLDeployTaskCommand& GetCommand() const { return m_command; }
    CVXMLDeployTaskCommand& GetCommand() { return m_command; }
    void SetCommand(const CVXMLDeployTaskCommand& command) { m_command = command; }
    const std::wstring& GetText() const { return m_strXml; }

private:
    std::wstring m_strXml;
    CVXMLDeployTaskCommand m_command;
};
