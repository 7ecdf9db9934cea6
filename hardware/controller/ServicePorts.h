#pragma once
// The way to the hardware service: the layer's start-up check, starting the service, its main handler, and the
// ports that carry whole Message records to and from it.

#include "hardware/controller/Message.h"
#include "hardware/ipc/Port.h"

#include <cstdint>
#include <functional>
#include <string>

namespace MV::MHL2 {

// The layer's start-up check, once per process, with kInterfaceVersion and kInterfaceBuild: another version, or a
// second call, ends the process through the fatal-error box.
constexpr std::uint32_t kInterfaceVersion = 0x2020000;
constexpr std::uint32_t kInterfaceBuild = 0x70001;
bool InitMHL2(std::uint32_t interfaceVersion, std::uint32_t build);

// Starts the hardware service when it does not answer. The service belongs to its maker and is started by the
// user's login; a starter can be installed (the tests start their stand-in service). Without one, false.
using ServiceStarter = std::function<bool()>;
void SetHardwareServiceStarter(ServiceStarter starter);
[[nodiscard]] bool StartHardwareService();
// How often one Connect starts the service before it gives up.
constexpr int kMaxServiceStarts = 2;

// A request to the service's own socket; its reply lands in the record's reply room. False when the service did
// not answer.
[[nodiscard]] bool SendToHardwareMainHandler(Message& message);

// A send port that carries Message records.
class IPCSendPort : public IPC::SendPort {
public:
    using IPC::SendPort::SendPort;
    // Sends the record's bytes; with a reply wanted, reads it into the reply room and stores its length.
    [[nodiscard]] bool Send(Message& message);
};

// A receive port with a record of kReceiveBufferBytes that each message is read into.
class IPCReceivePort : public IPC::ReceivePort {
public:
    using Handler = std::function<bool(Message&)>;

    explicit IPCReceivePort(std::string name);
    ~IPCReceivePort() override;
    [[nodiscard]] bool Create();
    void Start(Handler handler);

protected:
    void OnMessage(std::size_t bytes, const std::uint8_t*& reply, std::size_t& replySize) override;

private:
    Message record_;
    Handler handler_;
};

} // namespace MV::MHL2
