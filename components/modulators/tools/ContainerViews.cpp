/*
 * Shows the faces of a chain's components below a component's own controls and brings them up to
 * date on each timer tick. The shared base asks the virtual GetChain which chain to show: a
 * container answers with itself or, folded, with null, and the track mixer with the chosen track's
 * chain. The container's open face also runs a knob, which sees control events before the face
 * does.
 */
#include "components/modulators/tools/ContainerViews.h"

#include "components/framework/ContainerComponent.h"
#include "components/modulators/tools/Container.h"
#include "components/modulators/tools/TrackMixer.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "rack/model/ComponentContainer.h"

#include <algorithm>

namespace MV::TAV::COMP {

// Hidden components are left out. A null chain gives an empty list, which is how a folded face
// shows nothing.
std::vector<Component*> ChainFaces(const DB::ComponentContainer* chain) {
    std::vector<Component*> faces;
    for (Component* c = chain != nullptr ? chain->GetFirst() : nullptr; c != nullptr; c = c->next)
        if (c->IsVisible()) faces.push_back(c);
    return faces;
}

template <const ViewRow& Row>
void ComponentContainerUI<Row>::BindControls() {
    TableView<Row>::BindControls();
    // Forget comes first, so that Show does not build on what the list kept from an earlier
    // binding.
    chain.Forget();
    (void)chain.Show(*this, ChainFaces(GetChain()));
}

// The chain is asked for anew on each tick, so components added, removed or hidden are picked up
// without any notice to the view.
template <const ViewRow& Row>
void ComponentContainerUI<Row>::OnTimer(std::int32_t elapsed) {
    TableView<Row>::OnTimer(elapsed);
    chain.Follow(*this, ChainFaces(GetChain()));
}

template <const ViewRow& Row>
ComponentContainer* ComponentContainerUI<Row>::GetChain() const {
    // Null when there is no component or it is not a container. The base depends on the template
    // argument, so GetComponent needs the "this->".
    return dynamic_cast<ComponentContainer*>(this->GetComponent());
}

// The member bodies live in this file and the header declares these instantiations extern; a face
// with another row needs its line in both places.
template class ComponentContainerUI<kContainerView>;
template class ComponentContainerUI<kGlobalFxView>;
template class ComponentContainerUI<kBareView>;

template <bool Big>
ComponentContainer* CombinatorView<Big>::GetChain() const {
    // Folded, the face keeps to its strip.
    return Big ? ComponentContainerUI::GetChain() : nullptr;
}

namespace {

// The opened face says what its chain holds, or how to fill it.
void ShowChainNote(ComponentUI& view, const DB::ComponentContainer* chain) {
    // A missing chain reads as an empty one.
    const bool empty = chain == nullptr || chain->IsEmpty();
    view.SetControlText(ContainerControl::kChainNote,
                        empty ? u"EMPTY: DROP COMPONENTS HERE TO FILL ITS CHAIN" : u"ITS CHAIN, IN ORDER:");
}

} // namespace

template <bool Big>
Combinator* CombinatorView<Big>::GetCombinator() const {
    return dynamic_cast<Combinator*>(GetComponent());
}

template <bool Big>
void CombinatorView<Big>::OnTimer(std::int32_t elapsed) {
    ComponentContainerUI::OnTimer(elapsed);
    // The chain note and the knob belong to the open face only; the folded one is done after the
    // base's work.
    if (!Big) return;
    ShowChainNote(*this, GetChain());
    if (Combinator* box = GetCombinator()) knob.Follow(*this, *box);
}

template <bool Big>
void CombinatorView<Big>::BindControls() {
    ComponentContainerUI::BindControls();
    if (Big) ShowChainNote(*this, GetChain());
    // The switch is set from the face it sits on, 1 on the big one and 0 on the other, so it
    // agrees with what is shown after every change of face.
    if (auto* fold = dynamic_cast<MGL::SwitchControl*>(GetControl(ContainerControl::kFold)))
        fold->SetValue(Big ? 1 : 0);
    RebindConnectionControls();
}

// Separate from BindControls so that the knob and its link switch can be bound again alone when
// the connections change.
template <bool Big>
void CombinatorView<Big>::RebindConnectionControls() {
    if (Combinator* box = GetCombinator(); Big && box != nullptr) knob.Bind(*this, *box);
}

template <bool Big>
bool CombinatorView<Big>::HandleControlEvent(int controlId, int eventCode, void* data) {
    // The knob goes first because it also needs the begin and end of a gesture, which the
    // value-changed test below would pass on to the base.
    if (Combinator* box = GetCombinator();
        Big && box != nullptr && knob.HandleControlEvent(*this, *box, controlId, eventCode))
        return true;
    if (eventCode != ViewEvent::kValueChanged)
        return ComponentContainerUI::HandleControlEvent(controlId, eventCode, data);
    Component* c = GetComponent();
    if (controlId == ContainerControl::kFold && c != nullptr) {
        // The face itself decides the direction; the switch's value is not read.
        c->SetViewMode(Big ? ViewMode::Mid : ViewMode::Big);
        return true;
    }
    if (controlId == ContainerControl::kClear) {
        if (auto* container = dynamic_cast<ComponentContainer*>(c)) container->ClearContainer();
        return true;
    }
    return ComponentContainerUI::HandleControlEvent(controlId, eventCode, data);
}

template class CombinatorView<false>;
template class CombinatorView<true>;

void TrackMixerMidUI::BindControls() {
    ComponentContainerUI::BindControls();
    ShowTracks();
}

// Replaces the base's answer, the component itself, by the container of the selected track.
ComponentContainer* TrackMixerMidUI::GetChain() const {
    const auto* mixer = dynamic_cast<const TrackMixer*>(GetComponent());
    return mixer != nullptr ? mixer->GetTrackContainer(mixer->GetSelectedTrack()) : nullptr;
}

void TrackMixerMidUI::ShowTracks() {
    const auto* mixer = dynamic_cast<const TrackMixer*>(GetComponent());
    if (mixer == nullptr) return;
    // Tabs and select buttons are both set from the one selected track, so a click cannot leave
    // two of them lit.
    for (int i = 0; i < TrackMixer::kTracks; ++i) {
        if (auto* tab = dynamic_cast<MGL::SwitchControl*>(GetControl(TrackMixerControl::kTabs[i])))
            tab->SetValue(mixer->GetSelectedTrack() == i ? 1 : 0);
        if (auto* select = dynamic_cast<MGL::SwitchControl*>(GetControl(TrackMixerControl::kSelect[i])))
            select->SetValue(mixer->GetSelectedTrack() == i ? 1 : 0);
        // Only the display is limited: a gain of 2.5 shows as 2.0 while the mixer keeps 2.5.
        SetControlPosition(TrackMixerControl::kVolumes[i],
                           std::clamp(mixer->GetTrackGain(i), 0.0f, TrackMixerControl::kMaxGain));
    }
}

bool TrackMixerMidUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    auto* mixer = dynamic_cast<TrackMixer*>(GetComponent());
    if (mixer == nullptr || eventCode != ViewEvent::kValueChanged)
        return ComponentContainerUI::HandleControlEvent(controlId, eventCode, data);
    for (int i = 0; i < TrackMixer::kTracks; ++i) {
        if (controlId == TrackMixerControl::kSelect[i]) {
            // The selection must change first, since ShowTracks and GetChain both read it. Follow
            // then swaps the faces at once instead of at the next tick.
            mixer->SetSelectedTrack(i);
            ShowTracks();
            chain.Follow(*this, ChainFaces(GetChain()));
            return true;
        }
        if (controlId == TrackMixerControl::kVolumes[i]) {
            if (const auto* knob = dynamic_cast<const MGL::SelectorControl*>(GetControl(controlId)))
                mixer->SetTrackGain(i, knob->GetValue());
            return true;
        }
    }
    return ComponentContainerUI::HandleControlEvent(controlId, eventCode, data);
}

} // namespace MV::TAV::COMP
