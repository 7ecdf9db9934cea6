#pragma once
// Compiles a list of components into a processing chain with its lanes. The chain runs on the rack's pair; a
// split group's head opens lane A on a pair of its own and its B part turns back to the group's pair for lane B,
// where the mixer joins both. A component that carries inner chains (a container, the track mixer) gets a pair
// for each: its process step fills them, each chain runs on its own, and its close step takes them back. Inside
// a switched-off container the contents do not run. Groups and containers nest.
//
// Everything here runs on the compiling thread; the steps and lane buffers it makes belong to the chain and go
// with it. A lane holds one control step of frames, the most the rack hands a unit at a time.

#include "components/framework/Component.h"
#include "engine/components/ComponentChainUnit.h"
#include "engine/rack/ProcessingChain.h"

#include <functional>
#include <vector>

namespace MV::TAV::AUDIO {

class ChainRouter {
public:
    using UnitLookup = std::function<ComponentChainUnit&(COMP::ComponentAudioBase&)>;
    using Emit = std::function<void(ChainUnit&)>;

    // built collects every unit the chain holds, in chain order.
    ChainRouter(ProcessingChain& chain, UnitLookup lookup, std::vector<const COMP::ComponentAudioBase*>& built);

    // The next component of a list the chain runs on the rack's pair; emit places each of its steps.
    void Add(COMP::Component& component, const Emit& emit);
    // The next components run on the rack's pair again, whatever the list before them left open.
    void Restart() { top = ListState{}; }

    // One channel of a step: a lane buffer, or a channel of the pair the rack passes the chain.
    struct Source {
        float* lane = nullptr;
        int rackChannel = 0;
    };
    struct Pair {
        Source left{nullptr, 0};
        Source right{nullptr, 1};
        [[nodiscard]] bool IsRackPair() const { return left.lane == nullptr && right.lane == nullptr; }
    };

private:
    // One list being compiled: the pair its next component runs on, its open split groups and the containers
    // around it.
    struct ListState {
        Pair current;
        std::vector<std::pair<Pair, Pair>> groups; // the group's pair, its lane A
        std::vector<const DSP::EffectBase*> gates;
        int depth = 0; // split groups open around the list
    };

    void Add(COMP::Component& component, ListState& list, const Emit& emit);
    void Run(ComponentChainUnit& unit, const std::vector<Source>& route, const ListState& list, bool close,
             const Emit& emit);
    [[nodiscard]] Pair NewLane();

    ProcessingChain& chain;
    UnitLookup lookup;
    std::vector<const COMP::ComponentAudioBase*>& built;
    ListState top;
    int heads = 0;
};

} // namespace MV::TAV::AUDIO
