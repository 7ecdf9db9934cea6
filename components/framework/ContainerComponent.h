#pragma once
// A component that carries a chain of components of its own: the user's Container and the rack's global effects.
// It owns what its list holds; the engine compiles the list in the component's place, on a channel pair of its
// own, and mixes it back in while the component's audio is on. The contents travel with the component's state:
// inside "component-audio" as "component-container" in the document, after the component's block in the chunk.
//
// Threads: the GUI thread edits and reads state; every change of the list is an audio change of the rack and
// recompiles the chain. Removed components go to the registry's deletion queue, so no chain outlives them.

#include "components/framework/Component.h"
#include "components/framework/ComponentAudio.h"
#include "rack/model/ComponentContainer.h"

#include <memory>
#include <utility>
#include <vector>

namespace MV::TAV::COMP {

class ComponentContainer : public Component, public DB::ComponentContainer {
public:
    static constexpr std::int32_t kContentsBlockVersion = 1;

    ComponentContainer() = default;
    ~ComponentContainer() override;

    [[nodiscard]] int GetInnerChainCount() const override { return 1; }
    [[nodiscard]] DB::ComponentContainer* GetInnerChain(int index) const override;
    [[nodiscard]] bool ContainsComponent(const Component* c) const override;
    void OnRackTeardown() override;
    void OnBeforeRemove() override;
    // Back in the rack (its removal undone), the contents take up again what their removal let go of: their
    // modulators, automation slots and assignments.
    void OnInserted() override;
    // The same for every component of the owner's inner chains, however deep.
    static void RejoinInnerChains(const Component& owner);

    // Takes a new component in, configured by the rack, in front of the successor (null: at the end), as one undo
    // step. Null for a fixed type.
    Component* InsertContained(std::unique_ptr<Component> component, Component* successor);
    // Takes a contained component out as one undo step; it goes to the deletion queue once the history lets it go.
    void RemoveContained(Component& component);
    // Empties the chain in one undo step, "Clear Container".
    void ClearContainer();

    // The list steps the undo commands take.
    void LinkForUndo(Component& component, Component* successor);
    void UnlinkForUndo(Component& component);
    void DisposeUnowned(Component* component) { Dispose(component); }

    // The contents as "component-container" with "num-components" and one "component-data" per component.
    void WriteContents(GP::XmlNode& parent) const;
    // Replaces the contents with those of the element found under the parent; with none the contents stay. False,
    // with the contents as they were, for an unknown type, a fixed one or too many. While the container does not
    // take stored uuids (it is being read as a copy), neither do its contents.
    [[nodiscard]] bool ReadContents(const GP::XmlNode& parent);
    // The stored uuid and the new one of every content the last read gave a fresh uuid, nested contents too.
    using Renamed = std::vector<std::pair<DB::Uuid, DB::Uuid>>;
    [[nodiscard]] const Renamed& GetRenamedContents() const { return renamed; }

    // The contents' own block: a count, then each component's type and chunk. False, with the contents as they
    // were, for a damaged block.
    void WriteContentsChunk(GP::Stream& stream) const;
    [[nodiscard]] bool ReadContentsChunk(GP::Stream& stream);

    void WriteChunk(GP::Stream& stream) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;

private:
    using Staged = std::vector<std::unique_ptr<Component>>;
    [[nodiscard]] std::unique_ptr<Component> CreateContained(int typeId);
    void Replace(Staged& staged);
    void Dispose(Component* c);

    Renamed renamed;
};

// The container's audio: the process step copies the rack's pair into the chain's pair, the close step takes the
// chain's result, crossfading over 20 ms when the power switch moves. While it is off the chain does not run.
class ContainerAudioData final : public DSP::EffectBase {
public:
    // Channels: the outer pair, then the inner chain's.
    void Process(const float* const* in, float* const* io, int frames);
    void Close(float* const* io, int frames);
    // Process and Close over a chain that holds nothing, on the outer pair alone: the pair mixed with its own copy,
    // with the same arithmetic, so that the samples are the same to the bit (a -0 comes out as +0 while it is on).
    void PassThrough(float* const* io, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(wet); }

protected:
    bool DoInit() override { return true; }
    void DoRelease() override {}
    void DoSetup() override { wet.Configure(sampleRate, blockSize); }
    void DoReset() override {}
    void DoSwitchOn(bool smooth) override { wet.Request(0, 1.0f, !smooth); }
    void DoSwitchOff(bool smooth) override { wet.Request(0, 0.0f, !smooth); }

private:
    DSP::ParamRampGroup<1> wet;
};

class ComponentContainerAudio : public ComponentAudio<ContainerAudioData> {
public:
    static constexpr int kChannels = 4;

    ProcessFunction GetProcessFunction() const override { return &Open; }
    ProcessFunction GetCloseFunction() const override { return &Close; }
    ProcessFunction GetPassFunction() const override { return &Pass; }
    void Save(GP::XmlNode& component) const override;
    void Load(const GP::XmlNode& component) override;

private:
    static void Open(ComponentAudioBase& unit, float* const* io, int channels, int frames, const AudioBufferSet&);
    static void Close(ComponentAudioBase& unit, float* const* io, int channels, int frames, const AudioBufferSet&);
    static void Pass(ComponentAudioBase& unit, float* const* io, int channels, int frames, const AudioBufferSet&);
    [[nodiscard]] ComponentContainer* Container() const;
};

} // namespace MV::TAV::COMP
