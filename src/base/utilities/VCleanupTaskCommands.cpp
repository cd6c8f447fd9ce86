#include "base/utilities/VCleanupTaskCommands.h"

namespace NVCommands {

namespace {

constexpr std::uint32_t kDefaultInfo = 0;
constexpr const char* kExpirationInterval = "ExpirationInterval";
constexpr const char* kCleanupLibraryElements = "cleanuplibraryelements";
constexpr const char* kIntegrityCleanup = "integritycleanup";

} // namespace

// Expired items --------------------------------------------------------------------------

CVCleanupExpiredTaskCommand::CVCleanupExpiredTaskCommand() : CVTaskCommandBase(kKind, kDefaultInfo)
{
    CVCleanupExpiredTaskCommand::ToXML();
}

CVCleanupExpiredTaskCommand::CVCleanupExpiredTaskCommand(const std::string& xml)
    : CVTaskCommandBase(kKind, kDefaultInfo, xml)
{
    CVCleanupExpiredTaskCommand::FromXML();
}

CVCleanupExpiredTaskCommand::~CVCleanupExpiredTaskCommand()
{
    CVCleanupExpiredTaskCommand::Clear();
}

void CVCleanupExpiredTaskCommand::Clear()
{
    m_uiInfo = kDefaultInfo;
}

void CVCleanupExpiredTaskCommand::StoreValues()
{
    StoreInfo();
}

bool CVCleanupExpiredTaskCommand::ToXML()
{
    pugi::xml_document document;
    WriteHeader(document);
    return StoreSkeleton(document);
}

bool CVCleanupExpiredTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    return true;
}

// Tavik data elements --------------------------------------------------------------------

CVCleanupTavikDataelementsTaskCommand::CVCleanupTavikDataelementsTaskCommand() : CVTaskCommandBase(kKind, kDefaultInfo)
{
    CVCleanupTavikDataelementsTaskCommand::ToXML();
}

CVCleanupTavikDataelementsTaskCommand::CVCleanupTavikDataelementsTaskCommand(const std::string& xml)
    : CVTaskCommandBase(kKind, kDefaultInfo, xml)
{
    CVCleanupTavikDataelementsTaskCommand::FromXML();
}

CVCleanupTavikDataelementsTaskCommand::~CVCleanupTavikDataelementsTaskCommand()
{
    CVCleanupTavikDataelementsTaskCommand::Clear();
}

void CVCleanupTavikDataelementsTaskCommand::Clear()
{
    m_uiInfo = kDefaultInfo;
    m_uiExpirationInterval = 0;
    m_bCleanupLibraryElements = false;
    m_bIntegrityCleanup = false;
}

void CVCleanupTavikDataelementsTaskCommand::StoreValues()
{
    StoreInfo();
    SetNumber(kExpirationInterval, m_uiExpirationInterval);
    SetFlag(kCleanupLibraryElements, m_bCleanupLibraryElements);
    SetFlag(kIntegrityCleanup, m_bIntegrityCleanup);
}

bool CVCleanupTavikDataelementsTaskCommand::ToXML()
{
    pugi::xml_document document;
    pugi::xml_node data = WriteHeader(document);
    data.append_attribute(kCleanupLibraryElements);
    data.append_attribute(kIntegrityCleanup);
    data.append_child(kExpirationInterval);
    return StoreSkeleton(document);
}

bool CVCleanupTavikDataelementsTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_uiExpirationInterval = ReadUnsigned(GetElementText(kExpirationInterval).c_str());
    m_bCleanupLibraryElements = ReadFlag(GetAttributeText(kCleanupLibraryElements).c_str());
    m_bIntegrityCleanup = ReadFlag(GetAttributeText(kIntegrityCleanup).c_str());
    return true;
}

// Tavik change log -----------------------------------------------------------------------

CVCleanupTavikChangelogTaskCommand::CVCleanupTavikChangelogTaskCommand() : CVTaskCommandBase(kKind, kDefaultInfo)
{
    CVCleanupTavikChangelogTaskCommand::ToXML();
}

CVCleanupTavikChangelogTaskCommand::CVCleanupTavikChangelogTaskCommand(const std::string& xml)
    : CVTaskCommandBase(kKind, kDefaultInfo, xml)
{
    CVCleanupTavikChangelogTaskCommand::FromXML();
}

CVCleanupTavikChangelogTaskCommand::~CVCleanupTavikChangelogTaskCommand()
{
    CVCleanupTavikChangelogTaskCommand::Clear();
}

void CVCleanupTavikChangelogTaskCommand::Clear()
{
    m_uiInfo = kDefaultInfo;
    m_uiExpirationInterval = 0;
}

void CVCleanupTavikChangelogTaskCommand::StoreValues()
{
    StoreInfo();
    SetNumber(kExpirationInterval, m_uiExpirationInterval);
}

bool CVCleanupTavikChangelogTaskCommand::ToXML()
{
    pugi::xml_document document;
    WriteHeader(document).append_child(kExpirationInterval);
    return StoreSkeleton(document);
}

bool CVCleanupTavikChangelogTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_uiExpirationInterval = ReadUnsigned(GetElementText(kExpirationInterval).c_str());
    return true;
}

} // namespace NVCommands
