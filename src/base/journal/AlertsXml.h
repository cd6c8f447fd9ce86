#pragma once

// The exchange files of alert definitions ("sys_Alert") and VR studio setups
// ("kez_VRStudio_Setup"). Both share the program's envelope:
//   <NKEZXML version="1">
//     <KEZApplication main="KezDb" func="VQZ-Alerts" version="1">     or func="kez_VRStudio_Setup"
//       <Server/> <Namingservice/>
//       <Alerts>  ApplicationID Level Subject Collect_for_minutes Send_mail_to Description
//       <Studio>  StudioID CameraID Value                              one element per entry
// Every value is element text; UTF-8, one tab per level, no declaration. Files on disk end
// their lines with CR LF; readers take either line end.
//
// Readers take a missing field as empty (0, the null UUID) but refuse a value that is there
// and does not read as its type, a number its field cannot hold, text that is no UTF-8 and
// anything beyond the caps below; a refused text changes nothing and says why. Writers refuse
// what the readers would refuse, so every file written can be read back.

#include "base/journal/ExchangeXml.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kez::journal {

struct SAlertsXmlLimits
{
    static constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;
    // '<' and '=' of the text together; see ParseXmlText.
    static constexpr std::size_t maxNodes = 1'000'000;
    static constexpr std::size_t maxEntries = 100'000;
    // Server and naming-service names.
    static constexpr std::size_t maxNameBytes = 4096;
    // Subject, description, recipients, a setup's value.
    static constexpr std::size_t maxTextBytes = 1024 * 1024;
};

} // namespace kez::journal

// One alert definition; texts in UTF-8.
struct SAlertXmlEntry
{
    CUUID applicationId;
    std::int16_t level = 0;
    std::string subject;
    std::string description;
    // Minutes alerts are collected before a mail is sent.
    std::int32_t collectForMinutes = 0;
    // The mail recipients.
    std::string sendMailTo;

    bool operator==(const SAlertXmlEntry&) const = default;
};

struct SAlertsXmlContent
{
    // The naming service through which the exporting server was reached.
    std::string namingService;
    std::string server;
    std::vector<SAlertXmlEntry> alerts;

    bool operator==(const SAlertsXmlContent&) const = default;
};
using SAlertsXmlData = SAlertsXmlContent;

// One VR studio setup.
struct SVRStudioSetupXmlEntry
{
    std::int16_t studioId = 0;
    std::int16_t cameraId = 0;
    // The setup itself.
    std::string value;

    bool operator==(const SVRStudioSetupXmlEntry&) const = default;
};

struct SVRStudioSetupsXmlContent
{
    std::string namingService;
    std::string server;
    std::vector<SVRStudioSetupXmlEntry> setups;

    bool operator==(const SVRStudioSetupsXmlContent&) const = default;
};
using SVRStudioSetupsExport = SVRStudioSetupsXmlContent;

// 0 and the document text (LF line ends) in out; -1 and out unchanged when the content is not
// exportable: an empty server or naming-service name, no entry, or a value the reader would
// refuse (a NUL, no UTF-8, beyond the caps).
int WriteAlertsXml(const SAlertsXmlContent& content, std::string& out,
                   kez::journal::SExchangeFailure* failure = nullptr);
int WriteVRStudioSetupsXml(const SVRStudioSetupsXmlContent& content, std::string& out,
                           kez::journal::SExchangeFailure* failure = nullptr);

// 0 when text holds the envelope of version 1 with a "KEZApplication" whose entries all read;
// out then holds the names and the entries of the first "KEZApplication" (none for a file of
// the other kind, whose "func" is not examined). -1, out unchanged, otherwise.
int ReadAlertsXml(SAlertsXmlContent& out, const std::string& text, kez::journal::SExchangeFailure* failure = nullptr);
int ReadVRStudioSetupsXml(SVRStudioSetupsXmlContent& out, const std::string& text,
                          kez::journal::SExchangeFailure* failure = nullptr);

// The files: the text with CR LF line ends, written beside path and renamed over it, so path
// keeps its old content when anything fails. 0 written; -1 not exportable; -2 path is
// read-only or no file that could be replaced; -3 writing failed.
int WriteAlertsXmlFile(const std::filesystem::path& path, const SAlertsXmlContent& content,
                       kez::journal::SExchangeFailure* failure = nullptr);
int WriteVRStudioSetupsXmlFile(const std::filesystem::path& path, const SVRStudioSetupsXmlContent& content,
                               kez::journal::SExchangeFailure* failure = nullptr);
// 0 and the file's content in out; -1, out unchanged, when the file cannot be read, is larger
// than maxFileBytes or its text is refused.
int ReadAlertsXmlFile(const std::filesystem::path& path, SAlertsXmlContent& out,
                      kez::journal::SExchangeFailure* failure = nullptr);
int ReadVRStudioSetupsXmlFile(const std::filesystem::path& path, SVRStudioSetupsXmlContent& out,
                              kez::journal::SExchangeFailure* failure = nullptr);

// The names the VR studio setups window uses.
inline int VRStudioSetupsToXml(const SVRStudioSetupsExport& content, std::string& out)
{
    return WriteVRStudioSetupsXml(content, out);
}
inline int VRStudioSetupsFromXml(SVRStudioSetupsExport& out, const std::string& text)
{
    return ReadVRStudioSetupsXml(out, text);
}
