#pragma once

// What the console and the import engine both read: the command ids and words, the type
// characters of an analysis answer, the log-in refusal codes and the readiness semaphore's
// name. The engine is ours; these values are shared here and nowhere else.

#include <cstdint>

namespace kez::import2x {

inline constexpr int kIdInitImport = 1;
inline constexpr int kIdConnect = 2;
inline constexpr int kIdDbPathSet = 3;
inline constexpr int kIdAnalyze = 4;
inline constexpr int kIdImport = 5;
inline constexpr int kIdDisconnect = 6;
inline constexpr int kIdExit = 7;
// The version query carries no id; its answer must start with 1.
inline constexpr int kIdVersion = 1;
// The id of the answer to a command the engine did not carry out at all (an unknown command,
// a target folder it cannot make), followed by a blank and the reason: no command has it, so
// the console's check of the answer's id fails the exchange.
inline constexpr int kIdNotCarriedOut = 0;

inline constexpr char kWordInitImport[] = "INIT_IMPORT";
inline constexpr char kWordConnect[] = "MAIN*DATABASE CONNECT";
inline constexpr char kWordDbPathSet[] = "DB_PATH SET";
inline constexpr char kWordAnalyze[] = "ANALYZE_2X";
inline constexpr char kWordImport[] = "IMPORT_2X";
inline constexpr char kWordDisconnect[] = "MAIN*DATABASE DISCONNECT";
inline constexpr char kWordExit[] = "EXIT";
inline constexpr char kVersionQuery[] = "MAIN VERSION";

// Type characters of an ANALYZE_2X answer line: image, material, font, geometry, scene, unknown.
inline constexpr char kTypeImage = 'I';
inline constexpr char kTypeMaterial = 'M';
inline constexpr char kTypeFont = 'F';
inline constexpr char kTypeGeometry = 'G';
inline constexpr char kTypeScene = 'S';
inline constexpr char kTypeUnknown = '0';

// Counts of an ANALYZE_2X answer without lines: an invalid name, and a file that our engine
// cannot analyse (it cannot be opened, is no 2.x file or lists too much), which the console
// reads as any negative count but -12.
inline constexpr int kCountInvalidName = -12;
inline constexpr int kCountNotAnalysed = -3;

// The level of a referenced file the engine could not find.
inline constexpr int kLevelMissing = -1;
// Levels as our engine reports them: images, materials and fonts are level 0; a geometry or
// scene is one above the highest level among the files it references (0 when it references
// none). The analysed file is listed too. Names are full paths.
inline constexpr int kLevelLeaf = 0;

// Log-in refusals of MAIN*DATABASE CONNECT.
inline constexpr int kConnectRefusalFirst = 500;
inline constexpr int kConnectRefusalLast = 513;
inline constexpr int kConnectLoginFailed = 508;

// The readiness semaphore: the name the console creates and the engine releases, with the
// port in decimal.
inline constexpr char kReadinessSemaphoreFormat[] = "KezSemaphoreImportClientWithPort%u";

// The longest answer either side accepts (CSocketACEed's cap).
inline constexpr std::uint32_t kMaxAnswerBytes = 1024 * 1024;

} // namespace kez::import2x
