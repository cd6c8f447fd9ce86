#pragma once

// The commands of the server's cleanup tasks.
//   expired items:        <ApplicationData info="0"/>
//   Tavik data elements:  <ApplicationData info="0" cleanuplibraryelements="0" integritycleanup="0">
//                             <ExpirationInterval>604800</ExpirationInterval>
//   Tavik change log:     <ApplicationData info="0"> <ExpirationInterval>86400</ExpirationInterval>
// Expiration intervals are in seconds.

#include "base/utilities/VTaskCommandBase.h"

#include <cstdint>
#include <string>

namespace NVCommands {

class CVCleanupExpiredTaskCommand : public CVTaskCommandBase
{
public:
    static constexpr std::int32_t kKind = 3;

    CVCleanupExpiredTaskCommand();
    explicit CVCleanupExpiredTaskCommand(const std::string& xml);
    CVCleanupExpiredTaskCommand(const CVCleanupExpiredTaskCommand&) = default;
    CVCleanupExpiredTaskCommand& operator=(const CVCleanupExpiredTaskCommand&) = default;
    ~CVCleanupExpiredTaskCommand() override;

    void Clear() override;
    void StoreValues() override;
    bool ToXML() override;
    bool FromXML() override;
};

class CVCleanupTavikDataelementsTaskCommand : public CVTaskCommandBase
{
public:
    static constexpr std::int32_t kKind = 4;

    CVCleanupTavikDataelementsTaskCommand();
    explicit CVCleanupTavikDataelementsTaskCommand(const std::string& xml);
    CVCleanupTavikDataelementsTaskCommand(const CVCleanupTavikDataelementsTaskCommand&) = default;
    CVCleanupTavikDataelementsTaskCommand& operator=(const CVCleanupTavikDataelementsTaskCommand&) = default;
    ~CVCleanupTavikDataelementsTaskCommand() override;

    void Clear() override;
    void StoreValues() override;
    bool ToXML() override;
    bool FromXML() override;

    std::uint32_t GetExpirationInterval() const { return m_uiExpirationInterval; }
    void SetExpirationInterval(std::uint32_t seconds) { m_uiExpirationInterval = seconds; }
    bool GetCleanupLibraryElements() const { return m_bCleanupLibraryElements; }
    void SetCleanupLibraryElements(bool value) { m_bCleanupLibraryElements = value; }
    bool GetIntegrityCleanup() const { return m_bIntegrityCleanup; }
    void SetIntegrityCleanup(bool value) { m_bIntegrityCleanup = value; }

private:
    std::uint32_t m_uiExpirationInterval = 0;
    bool m_bCleanupLibraryElements = false;
    bool m_bIntegrityCleanup = false;
};

class CVCleanupTavikChangelogTaskCommand : public CVTaskCommandBase
{
public:
    static constexpr std::int32_t kKind = 5;

    CVCleanupTavikChangelogTaskCommand();
    explicit CVCleanupTavikChangelogTaskCommand(const std::string& xml);
    CVCleanupTavikChangelogTaskCommand(const CVCleanupTavikChangelogTaskCommand&) = default;
    CVCleanupTavikChangelogTaskCommand& operator=(const CVCleanupTavikChangelogTaskCommand&) = default;
    ~CVCleanupTavikChangelogTaskCommand() override;

    void Clear() override;
    void StoreValues() override;
    bool ToXML() override;
    bool FromXML() override;

    std::uint32_t GetExpirationInterval() const { return m_uiExpirationInterval; }
    void SetExpirationInterval(std::uint32_t seconds) { m_uiExpirationInterval = seconds; }

private:
    std::uint32_t m_uiExpirationInterval = 0;
};

} // namespace NVCommands
