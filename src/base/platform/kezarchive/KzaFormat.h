#pragma once

// The layout of a ".kza" archive file (format version 1). Every number is little-endian.
//
// File
//   [fixed header, kHeaderSize bytes][segment][segment]...[segment]
//   Segments follow each other without gaps up to the end of the file: unit data first (in the
//   order it was stored), then the tables written by the last commit. The header's fileSize
//   equals the file's length.
//
// Fixed header (offsets in bytes)
//     0  8  magic kMagic
//     8  4  format version (1)
//    12  4  header size (kHeaderSize; a reader refuses anything else for version 1)
//    16  4  flags: kHeaderEncrypted, kHeaderFreeSpace, kHeaderQuickInfo; other bits are 0
//    20  4  entry count: the number of file headers in the file chain
//    24  8  comment position           (kind Comment, one segment)
//    32  8  first file position        (chain of FileHeader)
//    40  8  first keyword position     (chain of Keyword)
//    48  8  first path position        (chain of PathName)
//    56  8  first user position        (chain of User)
//    64  8  first free position        (chain of Free)
//    72  8  first add-on position      (chain of AddonTemplate)
//    80  8  ext-header position        (chain of ExtHeaderItem)
//    88  8  quick-info position        (kind QuickInfo, one segment)
//    96  8  archive-info position      (kind ArchiveInfo, one segment; always present)
//   104  8  file-types position        (kind FileTypes, one segment)
//   112  8  entry-points position      (kind EntryPoints, one segment)
//   120  8  file size
//   128  8  CRC-64 of the segments: the CRC-64 (CCRC64) over the stored CRC-64 of every segment
//           in file order, each as 8 bytes
//   136  4  key derivation: 0 none, 1 scrypt
//   140  4  scrypt log2(N)
//   144  4  scrypt r
//   148  4  scrypt p
//   152 32  salt
//   184 12  nonce of the wrapped content key
//   196 32  wrapped content key (AES-256-GCM)
//   228 16  tag of the wrapped content key
//   244  4  reserved, 0
//   248  8  CRC-64 of bytes 0 to 247
//   A position of 0 means the table is absent. Bytes 136 to 243 are all zero in an unprotected
//   archive.
//
// Segment at position P
//   [kind u16][flags u16][length u64][prev u64][next u64][payload: length bytes][CRC-64 u64]
//   The CRC-64 covers the 28 bytes before the payload and the payload; for kind Free it covers
//   the 28 bytes only (the payload is unused space, written as zeros). Size on disk is
//   length + kSegmentOverhead. prev and next link a chain: the first segment's prev is 0, the
//   last's next is 0, and every segment's prev is the position the walk came from, so a chain
//   cannot loop. Single-segment tables and unit data have prev = next = 0.
//   Segment flags: kSegmentEncrypted (every segment but Free in a protected archive, none in
//   an unprotected one), kSegmentCompressed (UnitData only).
//
// Protection
//   content key K: 32 random bytes. The header wraps K with AES-256-GCM under
//   scrypt(password, salt, N, r, p) (32 bytes), additional data = header bytes 136 to 183.
//   An encrypted payload is [nonce 12][ciphertext][tag 16] under K, nonce random per payload,
//   additional data = kind u16, flags u16, position u64 of its segment. Changing the password
//   re-wraps K; switching protection on or off rewrites every segment.
//
// Payloads (u8/u16/u32/u64/i64 little-endian; text = u32 length + UTF-8 bytes; uuid = 16 bytes
// in text order; crc = u64; list = u32 count + items; version = u8 major, u8 minor,
// u16 revision, u32 build, u8 debug; picture = u32 width, u32 height, u32 format, u32 length +
// pixel bytes)
//   ArchiveInfo   text user, u32 user id, text server, text application, text root path,
//                 uuid root, uuid original root, 16 bytes app identifier, u32 create mode,
//                 u8 add-ons, u8 add-on templates, i64 created, i64 modified, i64 newest file,
//                 u64 total data size, u64 total file size, version archive, server, client, app
//   Comment       text
//   User, Keyword u32 id, text name
//   FileTypes     list of (u32 id, text name)
//   PathName      uuid, u16 type, text name, uuid parent, u16 rights, u32 owner, i64 created,
//                 i64 modified, i64 expiration, list of u32 keywords, text add-ons XML
//   FileHeader    uuid, u16 type, text type name, u64 size, text file name, crc checksum,
//                 text original checksum, u16 rights, u32 owner, u32 modified by, list of u32
//                 keywords, i64 created, i64 modified, i64 expiration, list of references
//                 (uuid, crc, u16 type, text name, i64 value, uuid extra), u32 usage counter,
//                 u8 reference only, list of uuid file links, picture icon, picture preview,
//                 text add-ons XML, list of history (i64 time, u32 serial 0, u32 serial 1,
//                 u32 user, u32 changes, text extra), version tag (u8 present, six texts:
//                 application name and version, dbi version, system name and version, extra),
//                 u32 name count, u64 first name position (chain of FileName),
//                 u32 unit count, u64 first unit position (chain of UnitHeader)
//   FileName      text name, uuid folder
//   UnitHeader    u32 id, text name, list of text attributes, u8 flag, u8 tokens, u64 size,
//                 u32 fragments, crc checksum, list of chunks (u64 position, u32 stored size,
//                 u32 raw size)
//   UnitData      the chunk: at most kMaxChunkRaw raw bytes, as a zlib stream when
//                 kSegmentCompressed is set
//   EntryPoints   list of uuid
//   AddonTemplate u32 id (1, 2, ... within the archive), text XML: the template's own document
//                 (CVQZAddonXML); an export writes the templates whose add-ons travel into archives
//   ExtHeaderItem u32 type, text name, text text
//   QuickInfo     list of (uuid, u64 file-header position), in file-chain order
//   Free          unused space (removed data, zeroed); chained from the first free position
//   FreeList      not written by version 1 (the Free chain lists the free blocks)
//   A file's FileName and UnitHeader segments follow its FileHeader.
//   The add-ons XML of PathName and FileHeader is the form of CAAddonsAssignedXML
//   (AAddonsAssignedXML.h); empty when the object has none.
//
// Crash safety: every commit writes a complete new file beside the target ("<archive>.XXXXXX",
// six random letters or digits, created exclusively in the same folder, the old file's mode or
// 0600), fsyncs it, renames it over the target and fsyncs the folder. The writer notes the new
// file's name in the lock file before it makes the file; the next writer, holding the lock,
// removes the noted files still there that no writer of its own process is writing, the files
// of writers that were killed. Other files beside the archive are never touched. A change keeps kept unit data at its
// positions: the new file is a copy of the old one in which unreferenced segments became Free segments (zeros), new
// unit data and the new tables follow. Pack writes every live segment anew.
//
// Locking: an advisory OFD lock on the companion file "<archive>.lock" (never removed, so the
// lock survives every rename of the archive): writers exclusive, readers shared. Its content is
// the writers' note: one name of a new file per line.
//
// Mode words of the archive API (interpreted there, one meaning each):
//   0x10000000  open file: the file is opened and locked
//   0x00000200  read the header and the tables
//   0x00000400  content level 1: use quick info where the archive has one
//   0x00000800  content level 2: the full file table (with 0x400: quick info first)
//   0x00003C00  content level 3: everything, unit headers included
//   0x00000002  writable: exclusive lock, changes written at Close
//   0x00020000  with 0x2: header-only change (comment, password); no unit data is added
//   0x00080000  on Create: extended header (ext-header items kept)

#include "base/platform/kezarchive/KzaModel.h"

#include <cstddef>
#include <cstdint>

namespace kez::kza::format {

inline constexpr std::uint8_t kMagic[8] = {'K', 'Z', 'A', 'R', 'C', 0x1A, '\r', '\n'};
inline constexpr std::uint32_t kFormatVersion = 1;
inline constexpr std::uint32_t kHeaderSize = 256;

inline constexpr std::uint32_t kHeaderEncrypted = 0x1;
inline constexpr std::uint32_t kHeaderFreeSpace = 0x2;
inline constexpr std::uint32_t kHeaderQuickInfo = 0x4;
inline constexpr std::uint32_t kHeaderKnownFlags = 0x7;

inline constexpr std::uint16_t kSegmentEncrypted = 0x1;
inline constexpr std::uint16_t kSegmentCompressed = 0x2;

inline constexpr std::size_t kSegmentHead = 28;
inline constexpr std::size_t kSegmentOverhead = kSegmentHead + 8;

// Header offsets.
inline constexpr std::size_t kOffVersion = 8;
inline constexpr std::size_t kOffHeaderSize = 12;
inline constexpr std::size_t kOffFlags = 16;
inline constexpr std::size_t kOffEntryCount = 20;
inline constexpr std::size_t kOffPositions = 24; // twelve u64, in the order above
inline constexpr std::size_t kPositionCount = 12;
inline constexpr std::size_t kOffFileSize = 120;
inline constexpr std::size_t kOffChecksum = 128;
inline constexpr std::size_t kOffKdf = 136;
inline constexpr std::size_t kOffScryptLogN = 140;
inline constexpr std::size_t kOffScryptR = 144;
inline constexpr std::size_t kOffScryptP = 148;
inline constexpr std::size_t kOffSalt = 152;
inline constexpr std::size_t kOffWrapNonce = 184;
inline constexpr std::size_t kOffWrappedKey = 196;
inline constexpr std::size_t kOffWrapTag = 228;
inline constexpr std::size_t kOffHeaderCrc = 248;
inline constexpr std::size_t kWrapAadBegin = 136;
inline constexpr std::size_t kWrapAadEnd = 184;

inline constexpr std::uint32_t kKdfNone = 0;
inline constexpr std::uint32_t kKdfScrypt = 1;

// Size caps for what a file may ask the reader to hold.
inline constexpr std::size_t kMaxChunkRaw = 64 * 1024;
inline constexpr std::size_t kMaxText = 64 * 1024;
inline constexpr std::size_t kMaxXml = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxPicture = 16 * 1024 * 1024;

// Scrypt parameters written, and the limits a read header must keep.
inline constexpr std::uint32_t kScryptLogN = 15;
inline constexpr std::uint32_t kScryptR = 8;
inline constexpr std::uint32_t kScryptP = 1;
inline constexpr std::uint32_t kScryptMinLogN = 10;
inline constexpr std::uint32_t kScryptMaxLogN = 20;
inline constexpr std::uint32_t kScryptMaxR = 16;
inline constexpr std::uint32_t kScryptMaxP = 4;
inline constexpr std::uint64_t kScryptMaxMem = 1ull << 30;

} // namespace kez::kza::format
