#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Constants and small records of the client library.
class CVDBConstants
{
public:
    enum eSessionPriority : std::uint32_t
    {
        ePriorityHigh = 1,
        ePriorityNormal = 2,
        ePriorityLow = 4,
        ePrioritySYSTEM = 1024,
        ePrioritySystemAdministrator = 2048,
    };

    enum eSessionAccess : std::uint32_t
    {
        eAccessReadOnly = 1,
        eAccessReadWrite = 2,
        eAccessReadOnlyReplicated = 273,
        eAccessReadWriteReplicated = 275,
    };

    // Bits of the notification mask.
    enum eReceiveNotification : std::uint32_t
    {
        eReceiveNone = 0,
        eReceiveServerMsg = 0x1,
        eReceiveUserMsg = 0x2,
        eReceiveUserChng = 0x4,
        eReceiveGroupChng = 0x8,
        eReceiveKeyWChng = 0x10,
        eReceiveTypeChng = 0x20,
        eReceiveFileChng = 0x40,
        eReceiveFolderChng = 0x80,
        eReceiveDoCommand = 0x100,
        eReceiveUpdateInDBEngine = 0x200,
        eReceiveUpdateInDBEngineEx = 0x400,
        eReceiveAll = 0x80000000,
    };

    enum EServerType : int
    {
        eServerTypeNone = 0,
        eServerTypeStandard = 1,
        eServerTypeMain = 2,
        eServerTypeReplication = 3,
    };

    enum EFeature : int
    {
        eFeatureDeployTaskTarget = 0,
        eFeatureEnhancedLogging = 1,
        eFeatureRealtimeDeployTasks = 2,
        eFeatureAddons = 4,
        eFeatureVRStudioSetups = 5,
        eFeatureFreeTextSearch = 6,
        eFeatureCheckServer = 7,
        eFeatureServerChecksum = 8,
        eFeatureAgentServerVersion = 9,
        eFeatureSessionTransactionCount = 10,
        eFeatureSessionCommands = 11,
        eFeatureMonitorSessions = 16,
        eFeatureOriginalFileChecksum = 20,
        eFeatureExpirationDate = 21,
        eFeatureMultiTypeSearch = 22,
        eFeatureServerTypeExclusion = 23,
        eFeatureTavik = 25,
    };

    // Request codes of CVDBAdmin::GetSpecialInfo. The parameter of both is
    // SpecialInfoParameter(user id): for a user's password the user asked for, for the data
    // store's password the logged-in user.
    enum ESpecialInfo : std::uint16_t
    {
        eSpecialInfoDataStorePassword = 0x0D51,
        eSpecialInfoUserPassword = 0x0D52,
    };
    static constexpr std::uint16_t kSpecialInfoBase = 0xA5C3;
    static constexpr std::uint16_t SpecialInfoParameter(int userId) noexcept
    {
        return static_cast<std::uint16_t>(kSpecialInfoBase - static_cast<unsigned>(userId));
    }
    static constexpr int SpecialInfoUserId(std::uint16_t parameter) noexcept
    {
        return static_cast<std::uint16_t>(kSpecialInfoBase - parameter);
    }

    // Session limits: a maximum of 0 to kMaxSessionLimit, or one of these.
    static constexpr int kSessionLimitNotAvailable = -999;
    static constexpr int kSessionLimitNoNewExceptDeploy = -3;
    static constexpr int kSessionLimitSystemDefault = -2;
    static constexpr int kSessionLimitNoNewSessions = -1;
    static constexpr int kMaxSessionLimit = 799;

    // What a name is checked for by IsValidDbNameChar and ValidateDbString.
    enum EValidate : int
    {
        eValidateName = 0,     // object names
        eValidatePath = 1,     // a folder path: object names plus '\' and '/' as separators
        eValidateNickname = 2, // login names of users
    };

    // Dates of an object.
    enum eFileDate : int
    {
        eFileDateCreated = 0,
        eFileDateModified = 1,
        eFileDateExpiration = 4,
    };

    // The cluster state of a connection: the role codes of this server and of its partner
    // (-4 and 3 "Main", -3 and 4 "Replication", 0 "Localhost", 1 "5-4-free", 2 "Multiuser")
    // and the link state, each at its byte offset 0, 2 and 4.
    struct CLUSTER_STATE
    {
        std::int16_t firstRole = 0;
        std::int16_t secondRole = 0;
        std::int16_t linkState = 0;
    };

    // The error record of a failed call: a leading code (0 = no error), four signed 16-bit detail
    // codes addressed 1 to 4, and a message (UTF-8).
    class DBERROR
    {
    public:
        class Detail
        {
        public:
            Detail() noexcept = default;
            Detail(std::int16_t code1, std::int16_t code2, std::int16_t code3, std::int16_t code4) noexcept;

            // Code 1 to 4; any other index answers 0.
            std::int16_t operator[](int index) const noexcept;
            // Sets code 1 to 4; any other index changes nothing and answers false.
            bool Set(int index, std::int16_t value) noexcept;
            bool IsZero() const noexcept;

            bool operator==(const Detail& other) const noexcept = default;

        private:
            std::int16_t m_codes[4] = {0, 0, 0, 0};
        };

        // The code a message without a code of its own gets ("unspecified error").
        static constexpr int errUnknown = -32768;

        DBERROR() noexcept = default;
        DBERROR(int code) noexcept;
        // A message alone is an error with code errUnknown; an empty message is no error.
        DBERROR(const char* text);
        DBERROR(const std::string& text);
        DBERROR(int code, const Detail& detail, std::string text);

        // Each assignment replaces the whole record.
        DBERROR& operator=(int code) noexcept;
        DBERROR& operator=(const char* text);
        DBERROR& operator=(const std::string& text);

        // The leading code: non-zero when an error is held. (No operator==, so that err == 0
        // compares the code.)
        operator int() const noexcept { return m_code; }
        int GetCode() const noexcept { return m_code; }
        bool IsError() const noexcept { return m_code != 0; }

        // 0 the leading code, 1 to 4 the detail codes, any other index 0.
        int operator[](int index) const noexcept;
        const Detail& GetDetail() const noexcept { return m_detail; }
        void SetDetail(const Detail& detail) noexcept { m_detail = detail; }

        const std::string& GetText() const noexcept { return m_text; }
        // Sets the message; a record without a code gets errUnknown with it.
        void SetText(std::string text);

        void Clear() noexcept;

    private:
        int m_code = 0;
        Detail m_detail;
        std::string m_text;
    };

    // Whether a character whose UTF-8 form begins with firstByte may stand in a name checked as
    // mode (an EValidate value). All modes refuse control characters and bytes that cannot begin
    // a UTF-8 character; any character beyond ASCII passes.
    //   eValidateName      also refuses  \ / : * ? " < > |
    //   eValidatePath      as eValidateName, but admits \ and /
    //   eValidateNickname  admits only ASCII letters, digits, '_', '-' and '.' (and non-ASCII)
    // An unknown mode refuses everything.
    static bool IsValidDbNameChar(char firstByte, int mode) noexcept;

    // Replaces, in place, every character of the UTF-8 text that IsValidDbNameChar refuses for
    // mode by one replacement character. A malformed sequence (a byte that cannot start a
    // character, or a start whose character is cut short or ill-formed, together with the
    // continuation bytes after it) counts as one refused character.
    static void ValidateDbString(std::string& text, int mode, char replacement);

    // How a copy to another server places the object (CVDBFile::ServerCopy).
    enum EServerCopyMode : std::uint32_t
    {
        eServerCopyToTargetFolderOnly = 1,
        eServerCopyRebuildOriginalStructure = 2,
        eServerCopyRebuildStructureUnderTarget = 3,
    };

    // What a copy to another server did with the add-ons of the objects it copied. A caller
    // makes one with kind 4 and end 3; the copy sets status 1 when the add-ons were created and
    // assigned, else leaves it and gives the reason in secondError.
    struct SC_QZAddons
    {
        std::int32_t kind = 4;
        std::int32_t status = 0;
        DBERROR firstError;
        DBERROR secondError;
        std::int32_t end = 3;
    };
};

static_assert(sizeof(CVDBConstants::CLUSTER_STATE) == 6);
static_assert(offsetof(CVDBConstants::CLUSTER_STATE, secondRole) == 2);
static_assert(offsetof(CVDBConstants::CLUSTER_STATE, linkState) == 4);
