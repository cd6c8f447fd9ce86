#pragma once

#include "base/utilities/VSysJournalData.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <pugixml.hpp>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

// Writes selected journal entries to a journal backup file and reads them back. The file:
//   <?xml version="1.0"?>
//   <!-- comment naming the program -->
//   <NKEZXML version="1">
//     <KEZApplication main="KezDb" func="KezDbJournalBackup" version="1">   one per write
//       <ApplicationData info="1" version="1">                             the header
//         <Date/> <Server/> <NamingService/> <Amount/>
//       <ApplicationData info="2" version="1">                             one per record
//         <Date/> <ApplicationID/> <SystemID/> <AlertLevel/> <Data/>
// UTF-8 without byte-order mark, one tab per level, LF line ends; dates are whole seconds
// since 1970-01-01 00:00 UTC. A file object belongs to one thread.
class CVJournalBackupXmlFile
{
public:
    enum EJournalBackupFileMode
    {
        OverwriteExisting = 1,
        NewTimeStamped = 2,
        ReadExisting = 3,
    };

    // Returns true to go on with the next record.
    using ReadRecordCallback = bool (*)(const VSysJournalData& record, void* userData);

    CVJournalBackupXmlFile();
    ~CVJournalBackupXmlFile();
    CVJournalBackupXmlFile(const CVJournalBackupXmlFile&) = delete;
    CVJournalBackupXmlFile& operator=(const CVJournalBackupXmlFile&) = delete;

    // Writes the records to path (OverwriteExisting), or to path cut before its first
    // ".xml" followed by the local time as "YYYYMMDD-hhmmss" and ".xml" (NewTimeStamped;
    // a file of that name that exists gains a second application element). The file is
    // replaced as a whole or not at all. 0 written; -1 another mode; -2 the existing file
    // may not be written (read-only); -3 what is there cannot be replaced (a folder);
    // -4 saving failed (the object stays open); -5 closing failed.
    int Write(const std::wstring& path, const std::string& server, const std::string& namingService,
              const std::vector<VSysJournalData>& records, int mode);

    // Opens an existing file for reading; its header's Amount, 0 when it has none or the
    // file could not be read. A missing folder on the path is created (one level).
    int OpenForRead(const std::wstring& path);
    // The header's texts; empty when not open.
    std::string GetServer() const;
    std::string GetNamingService() const;
    // Hands every record to callback (when given) until it returns false, then closes;
    // 0, or -1 when not open.
    int ReadRecordsAndClose(ReadRecordCallback callback, void* userData);
    // Reads every record of the file into records: 0; -1 when the file could not be
    // read; a negative Amount is returned as it is (records untouched).
    int ReadAll(const std::wstring& path, std::vector<VSysJournalData>& records);

    // The application elements of the held document; empty when not open.
    std::vector<pugi::xml_node> GetApplicationNodes() const;

private:
    int Open(const std::wstring& path, int mode);
    int Close();
    int Save(const std::wstring& path, int mode);
    pugi::xml_node WriteHeader(int count, const std::string& server, const std::string& namingService);
    void WriteRecord(pugi::xml_node application, const VSysJournalData& record);
    pugi::xml_node WriteRecords(pugi::xml_node application, const std::vector<VSysJournalData>& records);
    short ReadRecords(ReadRecordCallback callback, void* userData) const;
    static VSysJournalData ReadRecord(pugi::xml_node element);
    int ReadAmount() const;
    std::string ReadServer() const;
    std::string ReadNamingService() const;
    pugi::xml_node GetHeader() const;

    static std::wstring BuildTimeStampedFileName(const std::wstring& path);
    static std::tm GetLocalTimeStamp();
    static std::wstring FormatTimeStamp(const std::tm& time);
    static std::string GetChildText(pugi::xml_node node, const char* name);
    static int GetChildInt(pugi::xml_node node, const char* name);
    static CUUID GetChildUUID(pugi::xml_node node, const char* name);
    static ACE_Time_Value GetNow();

    std::unique_ptr<CVXmlDocumentHolder> m_document;
    bool m_open = false;
    // The path last given to a write.
    std::wstring m_path;
};
