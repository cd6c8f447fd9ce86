#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kez::engine {

// The leading codes and detail tuples the engine reports. The console tells situations apart
// by these exact values (the wrong password above all), so each is fixed here once.
class EngineError
{
public:
    using DBERROR = CVDBConstants::DBERROR;
    using Detail = CVDBConstants::DBERROR::Detail;

    // A session that is not open or was ended (disconnected, dropped, shut down).
    static constexpr int errSessionNotActive = 54;
    // A lock refused because another user holds the file ("file is locked by another user").
    static constexpr int errFileLockedByOther = 55;
    // A call this server does not offer.
    static constexpr int errNotSupported = 56;
    // An add-on call refused for a reason of the add-on model; detail 2 is the add-on error code
    // (NVQZAddons::EVErrorCode), see AddonRefused.
    static constexpr int errAddonRefused = 57;

    static constexpr int errInvalidPosition = -32766;
    static constexpr int errInvalidArgument = -32765;
    static constexpr int errAlreadyLoggedIn = -32753;
    static constexpr int errAccessDenied = -32752;
    static constexpr int errCantAddFile = -32751;
    static constexpr int errCantAddGroup = -32750;
    static constexpr int errCantAddKeyword = -32749;
    static constexpr int errCantAddUser = -32748;
    static constexpr int errCantDeleteGroup = -32744;
    static constexpr int errCantDeleteKeyword = -32743;
    static constexpr int errCantDeleteUser = -32742;
    static constexpr int errCantGetGroupID = -32734;
    static constexpr int errCantGetKeyword = -32728;
    static constexpr int errCantGetObjectType = -32721;
    static constexpr int errCantGetUserID = -32714;
    static constexpr int errCantGetUserPassWord = -32712;
    static constexpr int errCantLogin = -32706;
    static constexpr int errCantLogoff = -32705;
    static constexpr int errCantOpenCreate = -32704;
    static constexpr int errCantOpenRead = -32703;
    static constexpr int errCantSetGroupName = -32690;
    static constexpr int errCantSetKeyword = -32686;
    static constexpr int errCantSetType = -32677;
    static constexpr int errCantSetUserFullName = -32676;
    static constexpr int errCantSetUserNickName = -32674;
    static constexpr int errCantSetUserPassWord = -32673;
    static constexpr int errCantSendMessage = -32697;
    static constexpr int errCantSetCheckedOutBy = -32695;
    static constexpr int errRefAlreadyExists = -32755;
    static constexpr int errRefDoesNotExist = -32754;
    static constexpr int errCantDeleteFile = -32746;
    static constexpr int errCantDeleteFolder = -32745;
    static constexpr int errDatabaseError = -32669;
    static constexpr int errRQLEngineError = -32668;
    // The naming service of the given host cannot be reached (there is no such naming service).
    static constexpr int errNamingServiceUnreachable = -32662;

    // Login failures, all with errCantLogin. The login dialog recognises a wrong password by
    // exactly this tuple and no other.
    static Detail LoginUnknownUser() { return {0, 1, 1, 1}; }
    static Detail LoginWrongPassword() { return {0, 1, 1, 2}; }
    static Detail LoginNotActive() { return {0, 1, 1, 3}; }
    static Detail LoginSessionLimit() { return {0, 1, 2, 1}; }
    // Logins refused for a while after too many failed ones from the same address.
    static Detail LoginThrottled() { return {0, 1, 3, 1}; }
    // Directory writes whose tuples the console tests.
    static Detail UserToUpdateMissing() { return {4, 5, 3, 9}; }
    static Detail GroupToUpdateMissing() { return {20, 6, 2, 13}; }
    static Detail GroupHasMembers() { return {30, 6, 10, 22}; }
    // A user deletion refused while the user owns objects, with errCantDeleteUser.
    static Detail UserOwnsObjects() { return {4, 5, 5, 1}; }
    // A password change whose current password is not the user's, with errCantSetUserPassWord.
    static Detail PasswordChangeWrongCurrent() { return {4, 5, 4, 2}; }

    // File-pool refusals: {7, what, why, 0}, so that no refusal reads as all zeros.
    static Detail ObjectMissing() { return {7, 1, 1, 0}; }
    static Detail NoWriteRight() { return {7, 2, 1, 0}; }
    static Detail AdministratorsOnly() { return {7, 2, 2, 0}; }
    static Detail NameNotValid() { return {7, 3, 1, 0}; }
    static Detail NameTaken() { return {7, 3, 2, 0}; }
    // Release of a lock (lock) or a check-out that nobody holds.
    static Detail NotHeld(bool lock) { return {7, 4, static_cast<std::int16_t>(lock ? 1 : 2), 0}; }
    static Detail ContainerNotHeld() { return {7, 4, 3, 0}; }
    // A server checksum that could not be made, whatever the reason: its failure always shows in
    // the detail.
    static Detail ServerChecksumFailed() { return {8, 1, 0, 0}; }

    // Checksums of file content: the stored one could not be read or computed, or no content of
    // the file gives it.
    static constexpr int errCantGetChecksum = -32739;
    static constexpr int errChecksumInvalid = -32670;
    static Detail NoReadRight() { return {7, 2, 3, 0}; }
    static Detail NoSoundVersion() { return {7, 5, 2, 0}; }

    // The detail of errAddonRefused.
    static Detail AddonRefused(std::int16_t addonCode) { return {9, addonCode, 0, 0}; }

    // Fills error and returns false, so a failing path reads "return EngineError::Fail(...)".
    static bool Fail(DBERROR& error, int code, std::string text, const Detail& detail = {});
    // Fail with errInvalidArgument: a request the engine refuses as it stands.
    static bool Refuse(DBERROR& error, std::string text) { return Fail(error, errInvalidArgument, std::move(text)); }
};

} // namespace kez::engine
