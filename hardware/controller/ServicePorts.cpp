/*
 * Carries Message records over the sockets and guards the layer's one-time start. Sending reads
 * the answer into the record's own reply room and notes its length; receiving reuses one record
 * for each message and passes it to the handler, whose answer is taken from that same record.
 */
#include "hardware/controller/ServicePorts.h"

#include "gp/system/FatalError.h"
#include "gp/system/Version.h"
#include "gp/threads/Mutex.h"
#include "hardware/ipc/SocketFolder.h"

#include <atomic>

namespace MV::MHL2 {

namespace {

std::atomic<bool> gInitialised{false};

GP::Mutex& StarterLock() {
    static GP::Mutex lock;
    static const bool created = lock.Create();
    (void)created;
    return lock;
}
ServiceStarter& Starter() {
    static ServiceStarter starter;
    return starter;
}

} // namespace

bool InitMHL2(std::uint32_t interfaceVersion, std::uint32_t build) {
    // The exchange sets the flag and reads its old value in one step, so of two threads calling at
    // once, one is seen as the second call.
    if (gInitialised.exchange(true)) GP_FATAL_ERROR();
    (void)GP::VerifyGPLibraryVersion(GP::kGPLibraryVersion, GP::kBuildSeries | GP::GetDeliverableBuildNumber());
    if (interfaceVersion != kInterfaceVersion) GP_FATAL_ERROR();
    if (build != kInterfaceBuild) GP_FATAL_ERROR();
    return true;
}

void SetHardwareServiceStarter(ServiceStarter starter) {
    GP::MutexLock hold(StarterLock());
    Starter() = std::move(starter);
}

bool StartHardwareService() {
    ServiceStarter starter;
    {
        GP::MutexLock hold(StarterLock());
        starter = Starter();
    }
    // The starter is called on a copy after the lock is released, so it may run long or install
    // another starter without blocking on this lock.
    return starter && starter();
}

bool SendToHardwareMainHandler(Message& message) {
    // The constructor has already reserved the reply room, so ReplyRoom does not move the buffer
    // under bytes() as long as replyOffset and replySize are unchanged.
    const auto got = IPC::CallPipe(kMainHandlerName, message.bytes(), message.ReplyRoom());
    if (!got) return false;
    message.replyBytes = static_cast<std::uint32_t>(*got);
    return true;
}

bool IPCSendPort::Send(Message& message) {
    const auto got = SendPort::Send(message.bytes(), message.ReplyRoom());
    if (!got) return false;
    message.replyBytes = static_cast<std::uint32_t>(*got);
    return true;
}

IPCReceivePort::IPCReceivePort(std::string name)
    : ReceivePort(std::move(name))
    , record_(Message::ForReceiving(kReceiveBufferBytes)) {}

IPCReceivePort::~IPCReceivePort() {
    // The thread reads the record and the handler: it ends before they go.
    Stop();
}

bool IPCReceivePort::Create() {
    return ReceivePort::Create(record_.storage().first(kReceiveBufferBytes));
}

void IPCReceivePort::Start(Handler handler) {
    // The base calls OnMessage under its handler lock; a non-empty base handler marks the port as served.
    handler_ = std::move(handler);
    ReceivePort::Start([](std::size_t, const std::uint8_t*&, std::size_t&) {});
}

void IPCReceivePort::OnMessage(std::size_t bytes, const std::uint8_t*& reply, std::size_t& replySize) {
    if (!handler_) return;
    record_.size = static_cast<std::uint32_t>(bytes);
    // The record is reused, so the previous answer's offset and size are cleared before the
    // handler runs.
    record_.replyOffset = 0;
    record_.replySize = 0;
    (void)handler_(record_);
    if (record_.replySize > 0 && record_.replyOffset >= Message::kHeadBytes &&
        record_.replyOffset - Message::kHeadBytes + record_.replySize <= record_.storage().size()) {
        // The reply is a pointer into the record, not a copy.
        reply = record_.storage().data() + (record_.replyOffset - Message::kHeadBytes);
        replySize = record_.replySize;
    }
}

} // namespace MV::MHL2
