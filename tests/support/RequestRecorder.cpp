/*
 * Turns calls to the Engine service into fuzz inputs while the service runs as usual. The factory
 * finds a call's method index from its path and creates a recorder for the call; the recorder
 * gathers flags and bytes as messages arrive, and its destructor writes them as one file. The
 * recorders share one SRecording held by the factory, so the factory must outlive them.
 */
#include "support/RequestRecorder.h"

#include "base/platform/kezrpc/EngineService.h"

#include "kez_engine.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <grpcpp/server_context.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace kez::test {

namespace {
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// The count is raised before the comparison, so the 300th call of a method is still written and
// the 301st is not.
constexpr int kMaxPerMethod = 300;

// What the recorder shares between calls: the handles of sessions logged in (as the
// Administrator) and how many requests of each method were written.
struct SRecording
{
    std::filesystem::path folder;
    // Guards both handle sets and written; next is atomic because it is raised outside the lock.
    std::mutex mutex;
    std::set<std::string> adminHandles;
    std::set<std::string> loggingIn; // handles a Login named
    std::map<int, int> written;
    std::atomic<unsigned> next{0};
};

// Null unless the message has a single field of that name held as a string (protobuf's C++ type
// for both string and bytes), so Record can take any request type and call GetString without a
// further check.
const FieldDescriptor* BytesField(const Message& message, const char* name)
{
    const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(name);
    if (field == nullptr || field->is_repeated() || field->cpp_type() != FieldDescriptor::CPPTYPE_STRING)
        return nullptr;
    return field;
}

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes AC 02. Zero
// still gives one byte, so an empty message in a stream keeps its length.
void AppendVarint(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

class CRecorder final : public grpc::experimental::Interceptor
{
public:
    CRecorder(SRecording& recording, grpc::experimental::ServerRpcInfo* info, int method, bool clientStreaming)
        : m_recording(recording), m_info(info), m_method(method), m_clientStreaming(clientStreaming)
    {
    }

    ~CRecorder() override
    {
        if (!m_any)
            return;
        {
            std::lock_guard lock(m_recording.mutex);
            if (++m_recording.written[m_method] > kMaxPerMethod)
                return;
        }
        // The process id keeps apart test programs that share a folder; the counter runs across
        // all methods.
        const std::string name =
            std::to_string(m_method) + "-" + std::to_string(::getpid()) + "-" + std::to_string(m_recording.next++);
        std::ofstream out(m_recording.folder / name, std::ios::binary);
        out.put(static_cast<char>(m_method));
        out.put(static_cast<char>(m_flags));
        out << m_bytes;
    }

    void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override
    {
        if (methods->QueryInterceptionHookPoint(grpc::experimental::InterceptionHookPoints::POST_RECV_MESSAGE)) {
            // The service's requests are generated messages: a Message is their only base.
            if (void* received = methods->GetRecvMessage())
                Record(*static_cast<const Message*>(received));
        }
        // Needed at every hook point, or the call does not go on.
        methods->Proceed();
    }

private:
    void Record(const Message& received)
    {
        namespace flags = request_flags;
        // Fields are cleared on a copy, since the service still has to read the received message.
        std::unique_ptr<Message> message(received.New());
        message->CopyFrom(received);
        const auto* reflection = message->GetReflection();
        if (const FieldDescriptor* field = BytesField(*message, "session")) {
            const std::string handle = reflection->GetString(*message, field);
            if (!handle.empty()) {
                m_flags |= flags::kSessionHandle;
                std::lock_guard lock(m_recording.mutex);
                const bool login = dynamic_cast<const kez::rpc::LoginRequest*>(&received) != nullptr;
                // insert tells whether this is the first Login with the handle; a later one is
                // treated like any other call on the session. The lock ends with this block,
                // before the same non-recursive mutex is taken again below.
                if (login && m_recording.loggingIn.insert(handle).second)
                    m_flags |= flags::kFreshSession;
                else if (m_recording.adminHandles.contains(handle))
                    m_flags |= flags::kAdminSession;
                reflection->ClearField(message.get(), field);
            }
        }
        if (const FieldDescriptor* field = BytesField(*message, "link");
            field != nullptr && reflection->HasField(*message, field)) {
            m_flags |= flags::kLinkField;
            reflection->ClearField(message.get(), field);
        }
        if (const FieldDescriptor* field = BytesField(*message, "server");
            field != nullptr && reflection->HasField(*message, field))
            m_flags |= flags::kServedServer;
        const auto& metadata = m_info->server_context()->client_metadata();
        if (metadata.find(kez::rpc::EngineService::kLinkMetadata) != metadata.end())
            m_flags |= flags::kLinkMetadata;
        // Reads received, because the copy's session field is already cleared. Coming after the
        // flags are chosen, it leaves the Administrator's first Login marked fresh; later calls
        // with the handle are marked admin.
        if (const auto* login = dynamic_cast<const kez::rpc::LoginRequest*>(&received)) {
            if (login->user_name() == "Administrator" || (login->has_user_id() && login->user_id() == 1)) {
                std::lock_guard lock(m_recording.mutex);
                m_recording.adminHandles.insert(login->session());
            }
        }
        const std::string bytes = message->SerializeAsString();
        if (m_clientStreaming)
            AppendVarint(m_bytes, bytes.size());
        m_bytes += bytes;
        // Set even for zero bytes: a request with only default values serializes to nothing and is
        // still an input.
        m_any = true;
    }

    SRecording& m_recording;
    grpc::experimental::ServerRpcInfo* m_info;
    const int m_method;
    const bool m_clientStreaming;
    std::uint8_t m_flags = 0;
    std::string m_bytes;
    bool m_any = false;
};

class CRecorderFactory final : public grpc::experimental::ServerInterceptorFactoryInterface
{
public:
    explicit CRecorderFactory(const std::filesystem::path& folder)
    {
        m_recording.folder = folder;
        std::filesystem::create_directories(folder);
    }

    grpc::experimental::Interceptor* CreateServerInterceptor(grpc::experimental::ServerRpcInfo* info) override
    {
        // The index is the method's place in the service's declaration, so reordering methods
        // there changes the meaning of inputs already recorded. Calls to other services get null
        // and run without a recorder.
        const auto* service = kez::rpc::AttachRequest::descriptor()->file()->FindServiceByName("Engine");
        const std::string path = info->method();
        for (int i = 0; i < service->method_count(); ++i) {
            const auto* method = service->method(i);
            if (path == "/" + service->full_name() + "/" + method->name())
                return new CRecorder(m_recording, info, i, method->client_streaming());
        }
        return nullptr;
    }

private:
    SRecording m_recording;
};
} // namespace

std::unique_ptr<grpc::experimental::ServerInterceptorFactoryInterface>
MakeRequestRecorder(const std::filesystem::path& folder)
{
    return std::make_unique<CRecorderFactory>(folder);
}

} // namespace kez::test
