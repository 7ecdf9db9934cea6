// Handles messages from the foot-controller service as the receive thread does: a received record of the input's
// bytes (identifier first) through the controller's dispatch into a third-generation interface, whose switches,
// pedals and MIDI input reach a manager.
#include "hardware/controller/Controller.h"
#include "hardware/interfaces/StompelInterface.h"
#include "hardware/interfaces/StompelManagerLink.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

class Manager final : public MV::TAV::COMP::StompelManagerLink {
public:
    void SetControlFromHardware(int, float, bool) override {}
    float GetControlValue(int) const override { return 0.0f; }
    float GetLEDValue(int) const override { return 0.0f; }
    void ClearValues() override {}
    void SetHardwareActive(bool) override {}
};

struct Receiver {
    Manager manager;
    MV::TAV::COMP::Stompel3Interface interface;
    MV::MHL2::Tolvar::Controller controller{MV::MHL2::kStompel3DeviceCode, false};

    Receiver() {
        interface.AttachManager(&manager);
        // No service runs: connecting fails, but the callback stays registered for what the service may send.
        (void)controller.ConnectStompel3(MV::TAV::COMP::StompelInterface::kCreatorCode,
                                         MV::TAV::COMP::StompelInterface::kProductName,
                                         MV::MHL2::Controller::kClientPrimary, &interface);
    }
};

Receiver* gReceiver = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A runtime folder of our own, so that the failed connection touches nothing of the user's.
    char pattern[] = "/tmp/tolvar-fuzz-XXXXXX";
    if (mkdtemp(pattern)) setenv("XDG_RUNTIME_DIR", pattern, 1);
    gReceiver = new Receiver;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MV::MHL2::kReceiveBufferBytes) return 0;
    MV::MHL2::Message record = MV::MHL2::Message::ForReceiving(MV::MHL2::kReceiveBufferBytes);
    if (size > 0) std::memcpy(record.storage().data(), data, size);
    record.size = static_cast<std::uint32_t>(size);
    (void)gReceiver->controller.HandleMessage(record);
    return 0;
}
