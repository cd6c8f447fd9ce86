#pragma once

// The base of the commands the server's scheduler runs, as a task's Command column keeps
// them: an XML text whose root element "KezDbTerminal" holds one command element, named by
// the command's index into the command names. The command's value is that element's text;
// the command's own values follow inside it.

#include "base/utilities/VXmlDocumentHolder.h"

#include <pugixml.hpp>

#include <string>

namespace NVCommands {

class CVTaskCommandBase
{
public:
    static constexpr const char* kRootElement = "KezDbTerminal";
    static constexpr unsigned kCommandCount = 5;

    // "razEmailer", "razJournalBackup", "razStartShutdown", "razCleanupExpired",
    // "razCleanupTavikDataelements"; null beyond them.
    static const char* GetCommandName(unsigned index);

    CVTaskCommandBase(unsigned command, unsigned form, unsigned version);
    CVTaskCommandBase(const CVTaskCommandBase&) = delete;
    CVTaskCommandBase& operator=(const CVTaskCommandBase&) = delete;
    // Empties the XML text and the document.
    virtual ~CVTaskCommandBase();

    // The command's defaults; the XML text stays.
    virtual void Clear();
    // The values into the XML text (ToXML).
    virtual bool StoreValues() { return ToXML(); }
    // Writes the values as the XML text.
    virtual bool ToXML() = 0;
    // Reads the values from the XML text; the defaults and false when the text holds no such
    // command.
    virtual bool FromXML() = 0;

    const std::string& GetXML() const { return m_xml.GetSource(); }
    // Keeps and parses the text, then reads it (FromXML).
    bool SetXML(const std::string& text);

    unsigned GetCommand() const { return m_uiCommand; }
    unsigned GetForm() const { return m_uiForm; }
    unsigned GetVersion() const { return m_uiVersion; }
    int GetValue() const { return m_iValue; }
    void SetValue(int value) { m_iValue = value; }

    // A decimal number as atoi reads it (leading blanks, a sign, digits to the first other
    // character, none give 0), kept to the int range instead of overflowing.
    static int ReadInt(const char* text);

protected:
    // The parsed command element of this command; empty when the document holds none or
    // the text did not parse.
    pugi::xml_node FindCommandElement() const;
    // A new document with the root and this command's element holding the value; the caller
    // adds its values to the element and hands the document to StoreDocument.
    pugi::xml_node NewCommandElement(pugi::xml_document& document) const;
    bool StoreDocument(const pugi::xml_document& document);

    unsigned m_uiCommand;
    unsigned m_uiForm;
    unsigned m_uiVersion;
    int m_iValue = 0;
    CVXmlDocumentHolder m_xml;
    // Whether the XML text parsed: a text cut short leaves part of a document, which is
    // not read.
    bool m_bParsed = false;
};

} // namespace NVCommands
