#pragma once

// The requests of the engine service's clients, one file each, as inputs of the service's fuzz
// target (tests/fuzz/ServiceRequestFuzz.cpp). An input is
//   [method index in the Engine service][flags][request bytes]
// where a client-streaming call's bytes are its messages, each after its length as a varint.
// What only holds on the connection that sent it (the session handle, the link) is left out of
// the bytes and asked for with a flag; the fuzz target puts its own in.

#include <grpcpp/support/server_interceptor.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace kez::test {

namespace request_flags {
// Put a handle of an open, logged-in session of the connection into the "session" field.
inline constexpr std::uint8_t kSessionHandle = 0x01;
// That handle is the Administrator's session (else a plain user's).
inline constexpr std::uint8_t kAdminSession = 0x02;
// Name the connection's link in the call's metadata.
inline constexpr std::uint8_t kLinkMetadata = 0x04;
// Put the connection's link into the "link" field (OpenSession).
inline constexpr std::uint8_t kLinkField = 0x08;
// Put the served server's name and port into the "server" and "port" fields.
inline constexpr std::uint8_t kServedServer = 0x10;
// The handle is of a session not logged in yet (a Login's first); before kAdminSession.
inline constexpr std::uint8_t kFreshSession = 0x20;
} // namespace request_flags

// Writes every request the service receives into folder, as above (at most a few hundred per
// method and process). The remote engine environment installs it when KEZ_RECORD_REQUESTS names
// a folder: `KEZ_RECORD_REQUESTS=/tmp/requests ctest -R '^remote\.'` records the remote suites.
std::unique_ptr<grpc::experimental::ServerInterceptorFactoryInterface>
MakeRequestRecorder(const std::filesystem::path& folder);

} // namespace kez::test
