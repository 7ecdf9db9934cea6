#pragma once
// How the owner of a connection hears of device events.

#include "hardware/controller/Message.h"
#include "hardware/protocol/MidiEvent.h"

#include <cstdint>

namespace MV::MHL2 {

// Device events of a connected controller, on the receive thread. The message operations parse and hand each entry
// on; the entry operations are what an owner implements. Entry counts have been checked against the bytes received.
class ControllerCallback {
public:
    virtual ~ControllerCallback() = default;

    virtual void OnSwitchMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnContinuousMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnFloatMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnIntMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnTripleMessage(const PayloadReader& message, std::uint32_t count);
    virtual void OnMidiEvents(std::uint32_t /*x*/, const MidiEventList& /*events*/) {}
    // Parses MIDI input; a system-exclusive event whose data runs past the words ends the walk.
    virtual void OnMidiMessage(const PayloadReader& message);

    virtual bool OnSwitch(std::uint32_t index, std::uint8_t state) = 0;
    virtual bool OnContinuous(std::uint32_t index, float value) = 0;
    virtual bool OnFloatEvent(std::uint32_t /*index*/, float /*value*/) { return false; }
    virtual bool OnIntEvent(std::uint32_t /*index*/, std::uint32_t /*value*/) { return false; }
    virtual bool OnTripleEvent(std::uint32_t /*a*/, std::uint32_t /*b*/, std::uint32_t /*c*/) { return false; }
    virtual void OnHardwareActive(bool active) = 0;
    virtual void OnDeviceConnected(bool connected) = 0;
};

} // namespace MV::MHL2
