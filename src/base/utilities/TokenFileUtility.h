#pragma once

// A token file: a small text file of named values that another program (the deploy
// agent service) reads as its configuration. Each line is $NAME$="value" and CR LF;
// the reader searches the whole text, matches names in any case and ignores whatever
// is not a token line. A derived class names the file and defines its tokens; id 0 is
// the version token "TOKEN_FILE_VERSION", which must read 1.

#include "base/utilities/TokenFileTokenBase.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace kez::win {
class SafeFile;
}

class CTokenFileUtility
{
public:
    enum EReadResult
    {
        eReadOk = 0,
        eReadCannotOpen = 1,
        eReadTooManyOpenFiles = 2,
        eReadNoLength = 3,
        eReadEmpty = 4,
        eReadFailedOrInvalidValue = 5,
        eReadNoVersion = 6,
        eReadWrongVersion = 7,
    };
    enum EWriteResult
    {
        eWriteOk = 0,
        eWriteInvalidValue = 1,
        eWriteCannotOpen = 2,
        eWriteFailed = 3,
    };

    // A configuration file is a few hundred bytes; anything beyond this is not one and
    // is refused unread (eReadFailedOrInvalidValue).
    static constexpr std::size_t g_nMaxFileSize = 4 * 1024 * 1024;
    static constexpr int g_iVersionTokenId = 0;

    explicit CTokenFileUtility(const std::wstring& path);
    CTokenFileUtility(const CTokenFileUtility&) = delete;
    CTokenFileUtility& operator=(const CTokenFileUtility&) = delete;
    virtual ~CTokenFileUtility();

    // Every failed read leaves all tokens at their defaults.
    int Read();
    // Replaces the file as a whole (temporary file and rename), so a failed write leaves
    // the old file; the file is read-only afterwards.
    int Write();
    void ResetTokens();
    bool AreAllTokensValid() const;

    const std::wstring& GetPath() const { return m_strPath; }

protected:
    // Inserts the derived file's tokens with their defaults (AddToken).
    virtual void DefineTokens() = 0;
    // Appends the text written before the tokens.
    virtual void GetHeader(std::string& header) const;

    // Adds or replaces the token of an id; id 0 is the version token's.
    void AddToken(int id, std::unique_ptr<CTokenFileTokenBase> token);
    CTokenFileTokenBase* FindToken(int id) const;
    // An empty text for an id without token.
    std::string GetTokenValue(int id) const;

    void ClearTokens();
    void AddVersionToken();

    static bool FindTokenValue(const std::string& name, const std::string& text, std::string& value);
    // True on failure, like the write it stands for.
    static bool WriteToken(kez::win::SafeFile& file, const std::string& name, const std::string& value);
    // Removes the characters of set from both ends; a text of only such characters
    // becomes empty.
    static void TrimString(std::string& text, const std::string& set);

    std::wstring m_strPath;
    std::map<int, std::unique_ptr<CTokenFileTokenBase>> m_mapTokens;
};
