#pragma once

// The stored form of passwords the console keeps between runs: two "@" (two "#" are
// also read) and lower-case hexadecimal pairs. Passwords are stored encrypted with
// AES-256-GCM under the user's key (IUserKeyStore): "@@" and 192 hex digits for a
// version byte, the 12-byte nonce, the 67-byte padded block and the 16-byte tag.
//
// The older form, "@@" and 134 hex digits of a block changed by a fixed byte schedule,
// is kept for texts that are no secrets (the no-password value, the login options'
// marker), for reading values stored by earlier versions once, and for the import
// engine, which expects it. Every caller's test for the envelope (IsScrambled) holds
// for both forms.

#include <array>
#include <cstddef>
#include <string>

class PasswordScrambler
{
public:
    static constexpr std::size_t g_nBlockSize = 67;
    static constexpr int g_iToPassword = 1;
    static constexpr int g_iToStoredForm = 0;
    static constexpr unsigned char g_ucEncryptedVersion = 1;
    static constexpr std::size_t g_nLegacyDigits = 2 * g_nBlockSize;
    static constexpr std::size_t g_nEncryptedDigits = 2 * (1 + 12 + g_nBlockSize + 16);

    // One amount per byte position of the block.
    using Schedule = std::array<unsigned char, g_nBlockSize>;

    // What a conversion leaves for the caller to do.
    enum EConvertResult
    {
        eConverted = 0,
        // A password in the older form was read: store ToStoredForm of the result in its
        // place. Not given for the no-password value; a caller that keeps another
        // non-secret text in that form (the marker) compares it before rewriting.
        eRewriteNeeded = 1,
        // A stored form this user's key does not open (tampered, cut, another user's or
        // an unknown length); the result is empty.
        eManipulated = 2,
        // No key could be read or made to store the password; the result is empty.
        eNoKey = 3,
    };

    // Null is not in stored form.
    static bool IsScrambled(const char* text);
    // The two forms this program writes, told apart by the number of digits.
    static bool IsEncryptedForm(const char* text);
    static bool IsLegacyForm(const char* text);

    // Null gives an empty text; a stored form comes back unchanged.
    static std::string ToStoredForm(const char* text, int* result = nullptr);

    // direction 1 (g_iToPassword): a stored form gives its password, up to the first zero
    // byte; any other text comes back cut to 66 characters (null counts as empty).
    // Any other direction: a stored form comes back unchanged; null gives the
    // no-password value; any other text is encrypted (its first 67 bytes).
    static std::string Convert(const char* text, int direction, int* result = nullptr);

    // Whether stored is the stored form of password, compared in constant time. Needed
    // because encrypting twice never gives the same text.
    static bool Matches(const char* password, const char* stored);

    // The stored form of an empty password in the older form: one fixed text, the same
    // in every run, that no password encrypted here equals.
    static const std::string& GetNoPasswordValue();

    // The older form of text with schedule; for non-secret texts and the import engine.
    static std::string ToLegacyStoredForm(const char* text, const Schedule& schedule);
    static std::string ToLegacyStoredForm(const char* text);
    // The text of an older-form value (either marker), or false when text is not one.
    static bool FromLegacyStoredForm(const char* text, const Schedule& schedule, std::string& password);

    // The schedule of the values this program stored, and the default of the import
    // engine's, which is a setting.
    static const Schedule& GetDefaultSchedule();
    static Schedule GetPeerSchedule();
    static void SetPeerSchedule(const Schedule& schedule);
    // The setting's text: 134 hex digits, two per amount.
    static std::string FormatSchedule(const Schedule& schedule);
    static bool ParseSchedule(const std::string& text, Schedule& schedule);

    // The byte change of the older form over any length, in place; the amounts depend
    // on the length.
    static void ScrambleBuffer(unsigned char* buffer, std::size_t length);
    static void UnscrambleBuffer(unsigned char* buffer, std::size_t length);
};
