#pragma once

// Reads a deploy-task command from its XML text: the "NKEZXML" envelope of version 1 whose
// first "KEZApplication" element has "func" = "KezDbDeployTaskCommand". Of the command only
// "Options"/"DeployMode" is read so far; the writer comes with the deploy-task wizard.

#include "base/abstractdata/VXMLDeployTaskCommand.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CVXMLDeployTaskCommandIO
{
public:
    // The text is a column value of the server: anything larger is no command and is not
    // parsed, since a document takes several times its text in memory.
    static constexpr std::size_t kMaxTextBytes = 4 * 1024 * 1024;

    // Keeps the text and reads it into the command at once.
    explicit CVXMLDeployTaskCommandIO(const std::wstring& text,
                                      const CVXMLDeployTaskCommand& command = CVXMLDeployTaskCommand());
    CVXMLDeployTaskCommandIO(const CVXMLDeployTaskCommandIO&) = default;
    CVXMLDeployTaskCommandIO& operator=(const CVXMLDeployTaskCommandIO&) = default;
    virtual ~CVXMLDeployTaskCommandIO();

    // Keeps the text and fills the command from it. A text that is no command leaves the
    // command as it was, with its valid flag false. The result is that flag.
    virtual bool Read(const std::wstring& text);

    const CVXMLDeployTaskCommand& GetCommand() const { return m_command; }
    const std::wstring& GetText() const { return m_strXml; }

    // The decimal conversion of element values: leading white space, one sign, digits up to
    // the first other character; no digits give 0, values beyond 32 bits saturate.
    static std::int32_t ToInt32(const char* text);

private:
    std::wstring m_strXml;
    CVXMLDeployTaskCommand m_command;
};
