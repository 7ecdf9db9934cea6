/*
 * Turns a tree of components into the flat sequence of steps a processing chain runs, working out
 * which buffers each step reads and writes. Add walks a list in order, keeping the current channel
 * pair, the open splits and the containers around it in a ListState, and recurses into inner
 * chains with a fresh one. Run emits either the unit itself or a routed step that picks its
 * channels at run time from lanes and rack channels. The steps and lane buffers built here are
 * handed to the chain through Keep.
 */
#include "engine/components/ChainRouter.h"

#include "rack/model/ComponentContainer.h"

namespace MV::TAV::AUDIO {

namespace {

// Lane buffers, kept by the chain and never run.
class LaneStore final : public ChainUnit {
public:
    // Each channel holds one control step of samples, so a step that runs on a lane must not be
    // given more than kControlStep frames.
    explicit LaneStore(std::size_t channels)
        : samples(channels * Rack::kControlStep, 0.0f) {}
    void RunControl() override {}
    void RunProcess(float* const*, int, int) override {}
    // Routes keep this raw pointer, so the vector must not be resized after construction.
    [[nodiscard]] float* Channel(std::size_t n) { return samples.data() + n * Rack::kControlStep; }

private:
    std::vector<float> samples;
};

enum class StepKind { Process, Close, Pass };

// A unit run on a route of its own. The process step (or the pass step that stands in for a unit with inner chains
// while they hold nothing) stands for the unit in the chain's lifecycle; the close step only runs the unit's close
// callback. Each does nothing while a container around it is off.
class RoutedStep final : public ChainUnit {
public:
    // The parameters are moved from, so the later initialisers read the members route and gates.
    // This relies on the two being declared before channels and passOnRackPair.
    RoutedStep(ComponentChainUnit& u, std::vector<ChainRouter::Source> r, std::vector<const DSP::EffectBase*> g,
               StepKind k)
        : unit(u)
        , route(std::move(r))
        , gates(std::move(g))
        , channels(route.size(), nullptr)
        , kind(k)
        , close(k == StepKind::Close)
        , passOnRackPair(k == StepKind::Pass && gates.empty() && route.size() == 2 && route[0].lane == nullptr &&
                         route[1].lane == nullptr && route[0].rackChannel == 0 && route[1].rackChannel == 1) {
        if (k == StepKind::Process) RestOn(u.GetUnit().RestingWord(), u.GetUnit().PendingWord());
    }

    void RunControl() override {
        if (!close) unit.RunControl();
    }
    void RunProcess(float* const* io, int rackChannels, int frames) override {
        // The rack's own pair needs no channels of its own (an empty container among the fixed components).
        if (passOnRackPair) {
            unit.RunPass(io, rackChannels, frames);
            return;
        }
        // One container that is off is enough to skip the step, however deep it sits. Only this
        // processing call looks at the gates; RunControl and the lifecycle calls go through
        // regardless.
        for (const DSP::EffectBase* gate : gates)
            if (gate->IsOff()) return;
        // Lane addresses are fixed, but the rack's pointers come with each call, so the table is
        // filled anew. It got its size in the constructor, so nothing is allocated here.
        for (std::size_t i = 0; i < route.size(); ++i)
            channels[i] = route[i].lane != nullptr ? route[i].lane : io[route[i].rackChannel];
        const int n = static_cast<int>(channels.size());
        switch (kind) {
        case StepKind::Process:
            unit.RunProcess(channels.data(), n, frames);
            break;
        case StepKind::Close:
            unit.RunClose(channels.data(), n, frames);
            break;
        case StepKind::Pass:
            unit.RunPass(channels.data(), n, frames);
            break;
        }
    }
    // A container's unit can be in the chain twice, as a process and a close step. Only the first
    // forwards the lifecycle calls, so the unit doesn't get them twice.
    void OnChainAttached() override {
        if (!close) unit.OnChainAttached();
    }
    void ReleaseFromChain() override {
        if (!close) unit.ReleaseFromChain();
    }
    [[nodiscard]] DSP::TimeInfoListener* GetTimeInfoListener() const override {
        return close ? nullptr : unit.GetTimeInfoListener();
    }
    void Reset() override {
        if (!close) unit.Reset();
    }
    void EnterBypass() override {
        if (!close) unit.EnterBypass();
    }
    void LeaveBypass() override {
        if (!close) unit.LeaveBypass();
    }
    [[nodiscard]] bool WantsControllerEvents() const override { return !close && unit.WantsControllerEvents(); }
    // Has no check of close: a close step answers false to WantsControllerEvents, which callers
    // have to ask first.
    void OnControllerEvent(const EventVariant& event) override { unit.OnControllerEvent(event); }
    [[nodiscard]] bool RunBackgroundWork() override { return !close && unit.RunBackgroundWork(); }
    [[nodiscard]] bool HasBackgroundWork() const override { return !close && unit.HasBackgroundWork(); }
    void SetBackgroundWake(DSP::ImpulseWorker* wake) override {
        if (!close) unit.SetBackgroundWake(wake);
    }
    [[nodiscard]] const ChainUnit* Member() const override { return &unit; }

private:
    ComponentChainUnit& unit;
    std::vector<ChainRouter::Source> route;
    std::vector<const DSP::EffectBase*> gates;
    std::vector<float*> channels;
    StepKind kind;
    bool close;
    bool passOnRackPair;
};

// Whether none of the component's inner chains holds a component that runs.
bool InnerChainsHoldNothing(const COMP::Component& c, int inner) {
    // Looks only at direct members. An active container inside counts as something that runs, even
    // if it is empty itself.
    for (int i = 0; i < inner; ++i)
        if (const DB::ComponentContainer* contents = c.GetInnerChain(i))
            for (const COMP::Component* x = contents->GetFirst(); x != nullptr; x = x->next)
                if (const COMP::ComponentAudioBase* audio = x->GetAudio(); audio != nullptr && audio->IsActive())
                    return false;
    return true;
}

} // namespace

ChainRouter::ChainRouter(ProcessingChain& c, UnitLookup l, std::vector<const COMP::ComponentAudioBase*>& b)
    : chain(c)
    , lookup(std::move(l))
    , built(b) {}

// The rack channel numbers 0 and 1 are not used while lane is set. Tests for the rack's pair must
// therefore check lane for null too.
ChainRouter::Pair ChainRouter::NewLane() {
    auto& store = static_cast<LaneStore&>(chain.Keep(std::make_unique<LaneStore>(2)));
    return {{store.Channel(0), 0}, {store.Channel(1), 1}};
}

void ChainRouter::Run(ComponentChainUnit& unit, const std::vector<Source>& route, const ListState& list, bool close,
                      const Emit& emit) {
    // On the rack's pair and in no container: the unit itself, as the chain always ran it.
    if (!close && list.gates.empty() && route.size() == 2 && route[0].lane == nullptr && route[1].lane == nullptr &&
        route[0].rackChannel == 0 && route[1].rackChannel == 1) {
        emit(unit);
        return;
    }
    emit(
        chain.Keep(std::make_unique<RoutedStep>(unit, route, list.gates, close ? StepKind::Close : StepKind::Process)));
}

// The state in top lasts from call to call, so components must be added in list order: a split
// opened by one call is closed by a later one.
void ChainRouter::Add(COMP::Component& component, const Emit& emit) {
    Add(component, top, emit);
}

void ChainRouter::Add(COMP::Component& c, ListState& list, const Emit& emit) {
    COMP::ComponentAudioBase* audio = c.GetAudio();
    // An inactive component returns before the list state changes, so an inactive split head opens
    // no group.
    if (audio == nullptr || !audio->IsActive()) return;
    ComponentChainUnit& unit = lookup(*audio);
    built.push_back(audio);
    const Pair at = list.current;
    switch (c.GetSplitRole()) {
    case COMP::SplitRole::PartA: {
        const Pair lane = NewLane();
        // The level is taken before the group is pushed, hence the + 1: at depth 0 with one split
        // already open, this head gets level 2.
        c.SetSplitNumbering(list.depth + static_cast<int>(list.groups.size()) + 1, ++heads);
        // The head gets four channels, the incoming pair and then the new lane. Lane A continues
        // on the new lane, while the incoming pair is kept in the group for lane B and the mixer.
        Run(unit, {at.left, at.right, lane.left, lane.right}, list, false, emit);
        list.groups.emplace_back(at, lane);
        list.current = lane;
        return;
    }
    case COMP::SplitRole::PartB:
        // Lane B runs on the group's pair.
        if (!list.groups.empty()) list.current = list.groups.back().first;
        Run(unit, {list.current.left, list.current.right}, list, false, emit);
        return;
    case COMP::SplitRole::Mix: {
        if (list.groups.empty()) {
            Run(unit, {at.left, at.right}, list, false, emit); // a mixer without its head passes lane B on
            return;
        }
        // Copied, not referenced, since pop_back destroys the entry. With groups (rack, L1) and
        // (L1, L2) open, the first mixer gets L1 and L2 and the list goes on with L1, the outer
        // split's lane A.
        const auto [outer, laneA] = list.groups.back();
        list.groups.pop_back();
        list.current = outer;
        Run(unit, {outer.left, outer.right, laneA.left, laneA.right}, list, false, emit);
        return;
    }
    case COMP::SplitRole::None:
        break;
    }
    const int inner = c.GetInnerChainCount();
    if (inner <= 0) {
        Run(unit, {at.left, at.right}, list, false, emit);
        return;
    }
    // Nothing to run inside: the unit's pass step on the list's pair, without lanes.
    if (audio->GetPassFunction() != nullptr && InnerChainsHoldNothing(c, inner)) {
        emit(chain.Keep(
            std::make_unique<RoutedStep>(unit, std::vector<Source>{at.left, at.right}, list.gates, StepKind::Pass)));
        return;
    }
    // The list's pair comes first, then a pair for each inner chain: two chains make six channels,
    // with the second chain on 4 and 5.
    std::vector<Source> route = {at.left, at.right};
    std::vector<Pair> lanes;
    for (int i = 0; i < inner; ++i) {
        lanes.push_back(NewLane());
        route.push_back(lanes.back().left);
        route.push_back(lanes.back().right);
    }
    Run(unit, route, list, false, emit);
    for (int i = 0; i < inner; ++i) {
        ListState nested;
        nested.current = lanes[static_cast<std::size_t>(i)];
        nested.gates = list.gates;
        // The container gates its contents but not its own process and close steps, which carry
        // only the gates of the list around it.
        nested.gates.push_back(&audio->GetEmbeddedData());
        // Splits open around the container count towards the level inside: with depth 0 and one
        // open split, the first head in here gets level 2.
        nested.depth = list.depth + static_cast<int>(list.groups.size());
        if (const DB::ComponentContainer* contents = c.GetInnerChain(i))
            for (COMP::Component* x = contents->GetFirst(); x != nullptr; x = x->next)
                Add(*x, nested, emit);
    }
    // Has to follow the contents of all inner chains, as the unit gets the same lanes again, now
    // holding what those chains left in them.
    Run(unit, route, list, true, emit);
}

} // namespace MV::TAV::AUDIO
