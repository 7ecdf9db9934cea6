#pragma once
// What the two tape decks' audio units share: the deck engine's host, the control and process callbacks, the
// stored state (the deck's file before the common parameters, in the document and in the chunk) and the texts of
// their parameters.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ParameterTable.h"
#include "components/framework/StateIO.h"
#include "components/recorders/tapedeck/RackTapeDeckHost.h"
#include "components/recorders/tapedeck/TapeDeckAudioData.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/xml/XmlDocument.h"

#include <optional>

namespace MV::TAV::COMP {

inline constexpr std::int32_t kTapeDeckBlockVersion = 2;
// The stamp of "Loop Starts Here" and "Loop Ends Here" on both decks.
inline constexpr int kLoopHereStamp[5] = {5, 10, 8, 5, 7};

// Texts: the deck's fader curve in dB; the position as time; the loop switch on the scale 1..10.
void DeckVolumeText(float value, std::u16string& out, const Component* owner);
void DeckPositionText(float value, std::u16string& out, const Component* owner);
void DeckLoopText(float value, std::u16string& out, const Component* owner);

// The parameters both decks have, in the deck engine's terms. The transport's switches and the position belong to
// the moment, not to the sound: they are not stored, and a poll never writes them back.
using DeckRow = ParameterRow<MEDIA::TapeDeckBase>;
inline const DeckRow kDeckPlayRow = toggle(u"Play", u"pl", &MEDIA::TapeDeckBase::setPlay)
                                        .Flags(ParameterFlag::kNoPollWrite | ParameterFlag::kHostFlag,
                                               ParameterFlag::kDrawsRange | ParameterFlag::kStored);
inline const DeckRow kDeckStopRow =
    toggle(u"Stop", u"st", &MEDIA::TapeDeckBase::setStop)
        .Flags(ParameterFlag::kMomentary | ParameterFlag::kNoPollWrite | ParameterFlag::kHostFlag,
               ParameterFlag::kDrawsRange | ParameterFlag::kStored);
inline const DeckRow kDeckRecordRow =
    toggle(u"Record", u"rec", &MEDIA::TapeDeckBase::setRec)
        .Flags(ParameterFlag::kHostFlag, ParameterFlag::kDrawsRange | ParameterFlag::kStored);
inline const DeckRow kDeckLoopRow = toggle(u"Loop", u"l", &MEDIA::TapeDeckBase::setLoop, DeckLoopText)
                                        .Flags(ParameterFlag::kHostFlag, ParameterFlag::kDrawsRange);
inline const DeckRow kDeckVolumeRow =
    knob(u"Volume", u"pv", &MEDIA::TapeDeckBase::setVolume, DeckVolumeText).Default(0.84661f);
inline const DeckRow kDeckRecordVolumeRow =
    knob(u"Record Volume", u"rv", &MEDIA::TapeDeckBase::setRecordVolume, DeckVolumeText).Default(1.0f);
inline const DeckRow kDeckPositionRow =
    knob(u"Playback Position", u"pp", &MEDIA::TapeDeckBase::setPlayPosition, DeckPositionText)
        .Default(0.0f)
        .Flags(ParameterFlag::kNoPollWrite | ParameterFlag::kHostFlag,
               ParameterFlag::kDrawsRange | ParameterFlag::kStored);
inline const DeckRow kDeckLimitingRow = lamp(u"Limiting", u"ll", &MEDIA::TapeDeckBase::displayLimitingLamp);
inline const DeckRow kDeckLoopStartRow =
    knob(u"Loop Start", u"ls", &MEDIA::TapeDeckBase::setLoopStart, DeckPositionText)
        .Default(0.0f)
        .Flags(ParameterFlag::kNoPollWrite | ParameterFlag::kHostFlag, ParameterFlag::kAutomatable);
inline const DeckRow kDeckLoopEndRow =
    knob(u"Loop End", u"le", &MEDIA::TapeDeckBase::setLoopEnd, DeckPositionText)
        .Default(1.0f)
        .Flags(ParameterFlag::kNoPollWrite | ParameterFlag::kHostFlag, ParameterFlag::kAutomatable);
inline constexpr std::uint32_t kLoopHereFlags =
    ParameterFlag::kHostFlag | ParameterFlag::kAutomatable | ParameterFlag::kTwoState | ParameterFlag::kMomentary;
inline const DeckRow kDeckLoopStartsHereRow =
    toggle(u"Loop Starts Here", u"lsh", &MEDIA::TapeDeckBase::setLoopStartHere)
        .Flags(kLoopHereFlags, ParameterFlag::kDrawsRange | ParameterFlag::kStored);
inline const DeckRow kDeckLoopEndsHereRow =
    toggle(u"Loop Ends Here", u"leh", &MEDIA::TapeDeckBase::setLoopEndHere)
        .Flags(kLoopHereFlags, ParameterFlag::kDrawsRange | ParameterFlag::kStored);

// Gives "Loop Starts Here" and "Loop Ends Here" their stamp.
void StampLoopHere(ComponentAudioBase& unit);

// The deck engine of a tape deck's unit, or null.
[[nodiscard]] const MEDIA::TapeDeckBase* FindDeck(const Component* owner);

template <class D, const auto& Rows>
class TapeDeckUnit : public ComponentAudio<D> {
public:
    explicit TapeDeckUnit(const char16_t* stateElement)
        : element(stateElement) {
        this->data.SetHost(&host);
    }

    void CreateParameters() override {
        ComponentAudioBase::CreateParameters();
        adaptors.CreateAll(*this);
    }
    void SetDefaults() override { adaptors.SetDefaults(*this); }

    ComponentAudioBase::ProcessFunction GetProcessFunction() const override { return &ProcessDeck; }

    void Save(GP::XmlNode& component) const override {
        GP::XmlNode node;
        if (!component.AppendElement(element, nullptr, &node)) return;
        this->data.WriteState(node);
        ComponentAudioBase::Save(node);
    }
    // The file first: loading resets the first deck's tempo and pitch, which the parameters then restore.
    void Load(const GP::XmlNode& component) override {
        GP::XmlNode node;
        if (!GP::FindKeyedChild(component, element, node)) return;
        this->data.ReadState(node);
        ComponentAudioBase::Load(node);
        ReapplyReadBackSelectors();
    }
    void WriteChunk(GP::Stream& stream) const override {
        ComponentAudioBase::WriteChunk(stream);
        GP::ChunkBlockWrite block(stream, kTapeDeckBlockVersion);
        (void)this->data.WriteChunk(stream);
        block.Close();
    }
    // Nothing changes unless both the parameters and the deck's block are sound, read alone or as part of the
    // component's chunk.
    bool ParseChunk(GP::Stream& stream, ComponentAudioBase::StagedValues& out) override {
        stagedDeck = false;
        if (!ComponentAudioBase::ParseChunk(stream, out)) return false;
        BlockReader block(stream);
        if (!MEDIA::TapeDeckBase::ParseChunk(stream, stagedFile) || !block->Finish()) return false;
        stagedDeck = true;
        return true;
    }
    // The file first: loading resets the first deck's tempo and pitch, which the parameters then restore.
    void ApplyStaged(const ComponentAudioBase::StagedValues& staged) override {
        if (stagedDeck && stagedFile) (void)this->data.LoadFile(*stagedFile, false);
        stagedDeck = false;
        stagedFile.reset();
        ComponentAudioBase::ApplyStaged(staged);
        ReapplyReadBackSelectors();
    }

    // The pending-work thread.
    void RunFileWork() { this->data.RunFileWork(); }

    // What the deck shows moves while it runs or is armed (the limiting lamp), once more after that, and after a file
    // was loaded or a take started (the first deck's tempo, transpose and tune); a write publishes on its own.
    bool DisplaysMayHaveChanged() override {
        const bool busy = this->data.IsRunning() || this->data.getRec();
        const bool loaded = this->data.TakeLoaded();
        const bool changed = busy || wasBusy || loaded;
        wasBusy = busy;
        return changed;
    }

protected:
    RackTapeDeckHost host{*this};

private:
    // The file just read reset the first deck's tempo and pitch behind the values its knobs last published, so a
    // stored value equal to those would be taken as no change: the knobs' values are written to the deck again.
    void ReapplyReadBackSelectors() {
        for (const auto& p : this->GetParameters())
            if (p->IsInt() && p->ReadsData()) p->Reapply();
    }

    // Also while the deck is off: the first deck then empties its bus.
    static void ProcessDeck(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                            const AudioBufferSet&) {
        if (channels < 2) return;
        static_cast<TapeDeckUnit&>(unit).data.ProcessRack(io, frames);
    }

    const char16_t* element;
    ParameterTableAdaptors<MonoTarget<D>, D, std::size(Rows)> adaptors{Rows};
    bool wasBusy = true; // audio thread: the deck ran or was armed at the last publish
    // What ParseChunk read of the deck's block, until ApplyStaged.
    bool stagedDeck = false;
    std::optional<GP::FilePath> stagedFile;
};

} // namespace MV::TAV::COMP
