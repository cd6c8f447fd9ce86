/*
 * Registers the connection and log settings of the import, and converts secrets to and from a text
 * that can be stored. SealSecret cuts the UTF-8 text into pieces, marks each one and encrypts it;
 * OpenSecret cuts the stored text at a fixed length, decrypts and checks each piece, and joins
 * them. Both depend on the same marker and stored length, so changing either makes values already
 * stored unreadable.
 */
#include "base/options/OptionsImportTavik.h"

#include "base/platform/singles/ApplicationName.h"
#include "base/platform/singles/OSPath.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace {

// Marks each piece, so no piece of the text can pass for a stored form itself.
constexpr char kPieceMarker = '\x01';
// One of the two bytes held back is taken by the marker.
constexpr std::size_t kPieceBytes = PasswordScrambler::g_nBlockSize - 2;
constexpr std::size_t kStoredPieceLength = 2 + PasswordScrambler::g_nEncryptedDigits;

// OPENSSL_cleanse is used because a compiler may drop a plain overwrite of memory that is not read
// again.
void Wipe(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
}

// UTF-8 continuation bytes have the bits 10xxxxxx: 0xA9 gives 0x80 and matches, the lead byte 0xC3
// gives 0xC0 and does not.
bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

COptionsImportTavik::COptionsImportTavik(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\import\\tavik", rootKey)
{
    AddOption<std::wstring>(idLogBaseDir, L"LogBaseDir", GetDefaultLogBaseDir());
    AddOption<std::wstring>(idHost, L"Host", std::wstring());
    AddOption<std::wstring>(idProtocol, L"Protocol", g_szDefaultProtocol);
    AddOption<std::wstring>(idService, L"Service", g_szDefaultService);
    AddOption<unsigned int>(idPort, L"Port", g_nDefaultPort);
    AddOption<std::wstring>(idUser, L"User", std::wstring());
    AddOption<std::wstring>(idPwd, L"Pwd", std::wstring());
    AddOption<std::wstring>(idConnString, L"ConnString", std::wstring());
    AddOption<bool>(idUseConnString, L"UseConnString", false);
    AddOption<std::wstring>(idDriver, L"Driver", g_szDefaultDriver);
}

COptionsImportTavik::~COptionsImportTavik() = default;

std::wstring COptionsImportTavik::GetDefaultLogBaseDir()
{
    KezSingles::OSPath* path = KezSingles::Get_WindowsPath();
    // The name goes in first, because the folders asked for next belong to it.
    path->SetAppName(GetApplicationName(false), std::wstring());
    return PickLogBaseDir(path->Get_LOCALAPPDATA(), path->Get_APPDATA());
}

std::wstring COptionsImportTavik::PickLogBaseDir(const std::wstring& localFolder, const std::wstring& roamingFolder)
{
    return localFolder.empty() ? roamingFolder : localFolder;
}

std::wstring COptionsImportTavik::SealSecret(const std::wstring& text, bool* sealed)
{
    if (sealed)
        *sealed = true;
    if (text.empty())
        return {};
    std::string utf8 = kez::utils::WideToUtf8(text);
    std::string stored;
    std::string piece;
    bool ok = true;
    for (std::size_t begin = 0; ok && begin < utf8.size();) {
        std::size_t end = std::min(utf8.size(), begin + kPieceBytes);
        // Moves the cut back to the start of a character: if a two-byte character fills bytes 64
        // and 65, the end goes from 65 to 64 and the character opens the next piece. Keeping at
        // least one byte makes the loop advance even on malformed text.
        while (end > begin + 1 && end < utf8.size() && IsContinuationByte(utf8[end]))
            --end;
        piece.assign(1, kPieceMarker);
        piece.append(utf8, begin, end - begin);
        int result = PasswordScrambler::eConverted;
        const std::string form = PasswordScrambler::ToStoredForm(piece.c_str(), &result);
        ok = result == PasswordScrambler::eConverted && PasswordScrambler::IsEncryptedForm(form.c_str());
        stored += form;
        begin = end;
    }
    Wipe(piece);
    Wipe(utf8);
    // One failed piece discards those already converted, so a shortened secret is never returned.
    if (!ok) {
        if (sealed)
            *sealed = false;
        return {};
    }
    return kez::utils::Utf8ToWide(stored);
}

bool COptionsImportTavik::OpenSecret(const std::wstring& stored, std::wstring& text)
{
    text.clear();
    if (stored.empty())
        return true;
    const std::string forms = kez::utils::WideToUtf8(stored);
    if (forms.size() % kStoredPieceLength != 0)
        return false;
    std::string utf8;
    bool ok = true;
    for (std::size_t at = 0; ok && at < forms.size(); at += kStoredPieceLength) {
        const std::string form = forms.substr(at, kStoredPieceLength);
        int result = PasswordScrambler::eConverted;
        std::string piece;
        if (PasswordScrambler::IsEncryptedForm(form.c_str()))
            piece = PasswordScrambler::Convert(form.c_str(), PasswordScrambler::g_iToPassword, &result);
        // A piece holding only the marker is refused too, as SealSecret makes none.
        ok = result == PasswordScrambler::eConverted && piece.size() > 1 && piece[0] == kPieceMarker;
        if (ok)
            utf8.append(piece, 1, std::string::npos);
        Wipe(piece);
    }
    // The text is set only after the last piece has opened; until then it stays empty from the
    // start of the method.
    if (ok)
        text = kez::utils::Utf8ToWide(utf8);
    Wipe(utf8);
    return ok;
}
