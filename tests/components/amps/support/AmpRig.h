#pragma once
// The amplifier and cabinet types as the rack and the engine use them, for the tests: an instance whose registry
// knows the "Amps" category, a rack to drop them into, and a renderer that runs a list of components block by block
// on this thread, loading the cabinets' impulses first as the engine's background thread does.

#include "components/amps/Amps.h"
#include "components/framework/Component.h"
#include "dsp/cabinets/ConvolutionCabBase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "tests/support/FamiliesRegistry.h"

#include <memory>
#include <vector>

namespace MV::TAV::COMP::Test {

using AmpRegistry = MV::TEST::FamiliesRegistry<RegisterAmps, RegisterSubCabinets>;

struct AmpInstance {
    AmpInstance() { database.Setup(std::make_unique<AmpRegistry>()); }
    ~AmpInstance() { database.Teardown(); }
    DB::ComponentsDatabase& Registry() { return *database.GetComponentsDatabase(); }
    DB::Rack& Rack() { return *database.GetRack(); }

    // Created by type id and configured as the rack configures it, then inserted on its own.
    std::unique_ptr<Component> Make(int typeId) {
        std::unique_ptr<Component> c = Registry().CreateComponent(typeId);
        if (c) Configure(*c);
        return c;
    }
    void Configure(Component& c) {
        if (c.GetDatabase() == nullptr) c.SetDatabase(&database);
        c.AttachAudio(c.NewAudio());
        (void)c.ActivateAudio();
        c.GetAudio()->CreateParameters();
        c.GetAudio()->OnParametersCreated();
        c.OnBeforeInsert();
        c.OnInserted();
    }
    DB::Database database;
};

// The convolution cabinet of a component, or null.
inline DSP::ConvolutionCabBase* Convolution(Component& c) {
    return c.GetAudio() ? dynamic_cast<DSP::ConvolutionCabBase*>(&c.GetAudio()->GetEmbeddedData()) : nullptr;
}

// Runs components in order over a stereo signal, in control steps of 128 frames.
class ListRenderer {
public:
    static constexpr int kFrames = 128;

    explicit ListRenderer(std::vector<Component*> list)
        : components(std::move(list)) {
        for (auto& s : scratchStore) {
            s.assign(kFrames, 0.0f);
            scratch.buffers.push_back(s.data());
        }
        // As the engine switches on what it runs.
        for (Component* c : components)
            if (c->GetAudio()->IsDataOff()) c->SwitchOnAudio(false);
    }

    // The impulses the cabinets asked for, rendered and loaded.
    void LoadImpulses() {
        for (Component* c : components)
            if (DSP::ConvolutionCabBase* cabinet = Convolution(*c))
                while (cabinet->RenderPending())
                    (void)cabinet->RenderAndLoadImpulse();
    }
    // Interleaved in blocks: kFrames left, then kFrames right.
    std::vector<float> Run(const std::vector<float>& left, const std::vector<float>& right) {
        LoadImpulses();
        std::vector<float> out;
        std::vector<float> l(kFrames), r(kFrames);
        for (std::size_t start = 0; start + kFrames <= left.size(); start += kFrames) {
            for (int n = 0; n < kFrames; ++n) {
                l[static_cast<std::size_t>(n)] = left[start + static_cast<std::size_t>(n)];
                r[static_cast<std::size_t>(n)] = right[start + static_cast<std::size_t>(n)];
            }
            float* io[2] = {l.data(), r.data()};
            for (Component* c : components) {
                c->GetAudio()->RunControl();
                c->GetAudio()->RunProcess(io, 2, kFrames, scratch);
            }
            out.insert(out.end(), l.begin(), l.end());
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    }

private:
    std::vector<Component*> components;
    std::vector<float> scratchStore[4];
    AudioBufferSet scratch;
};

// The user components of a rack in order.
inline std::vector<Component*> RackList(DB::Rack& rack) {
    std::vector<Component*> list;
    for (Component* c = rack.GetFirst(); c != nullptr; c = c->next)
        list.push_back(c);
    return list;
}

} // namespace MV::TAV::COMP::Test
