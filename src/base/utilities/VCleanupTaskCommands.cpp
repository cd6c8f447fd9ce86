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
    return StoreSkeleton({}, {});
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
    return StoreSkeleton({kCleanupLibraryElements, kIntegrityCleanup}, {kExpirationInterval});
}

bool CVCleanupTavikDataelementsTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_uiExpirationInterval = ReadElementUnsigned(kExpirationInterval);
    m_bCleanupLibraryElements = ReadAttributeFlag(kCleanupLibraryElements);
    m_bIntegrityCleanup = ReadAttributeFlag(kIntegrityCleanup);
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
    return StoreSkeleton({}, {kExpirationInterval});
}

bool CVCleanupTavikChangelogTaskCommand::FromXML()
{
    if (!HoldsKind(m_holder, kKind))
        return false;
    m_uiInfo = ReadInfo();
    m_uiExpirationInterval = ReadElementUnsigned(kExpirationInterval);
    return true;
}

} // namespace NVCommands
