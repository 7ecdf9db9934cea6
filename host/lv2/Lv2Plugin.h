#pragma once
// The LV2 side of the module: one descriptor per plug-in kind, each instance owning one instrument. The adapter
// turns the host's atom events into instrument events at their frames, keeps the transport, splits long blocks,
// crossfades the host's bypass, reports latency, and carries the sound through the host's state.

#include "engine/instrument/Instrument.h"

#include <lv2/core/lv2.h>

#include <cstdint>
#include <memory>

namespace MV::HOST {

using InstrumentFactory = std::unique_ptr<AB::IInstrument> (*)();

// The factory every instance's instrument comes from; set once by the module before the host asks for descriptors.
void SetInstrumentFactory(InstrumentFactory factory);
// Null for an index past the last kind.
const LV2_Descriptor* GetLv2Descriptor(std::uint32_t index);

struct PluginKind;

// What the editor of an instance tells the host of edits to automation slots: touch, set, release. Host's UI
// thread.
class EditListener {
public:
    virtual void BeginEdit(int slot) = 0;
    virtual void SetEditValue(int slot, float normalised) = 0;
    virtual void EndEdit(int slot) = 0;
    // The instance is going (the host cleans it up before its editor): the editor lets go of it at once.
    virtual void InstanceGone() = 0;

protected:
    ~EditListener() = default;
};

// For the editor in the same module, given an instance handle by the host: the instance's instrument and kind, or
// null for a handle this module did not make or has let go of.
[[nodiscard]] AB::IInstrument* FindInstanceInstrument(LV2_Handle handle);
[[nodiscard]] const PluginKind* FindInstanceKind(LV2_Handle handle);
// The listener of a live instance (null detaches); nothing for any other handle.
void SetInstanceEditListener(LV2_Handle handle, EditListener* listener);

} // namespace MV::HOST
