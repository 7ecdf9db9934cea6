/*
 * Keeps a list of components inside a component: undoable edits of the list, its saving and
 * loading, and the audio that blends it with the signal around it. With a rack, an edit is an undo
 * step of ContentsLinkCommands, which call back into LinkForUndo and UnlinkForUndo; without one
 * the same two functions run directly. Loading builds the new components in a staged list and
 * hands them to Replace only once all were read. For audio, Open copies channels 0 and 1 to 2 and
 * 3, and Close mixes those back by the wet gain, so Open comes first.
 */
#include "components/framework/ContainerComponent.h"

#include "components/framework/StateIO.h"
#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"
#include "dsp/base/VectorUnit.h"
#include "gp/locale/TranslationTable.h"
#include "gp/text/Numbers.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <cstring>

namespace MV::TAV::COMP {

namespace {

// The list's edits, as the rack's own: the undo history's lock, then the audio lock, and a rebuild once they are
// over.
class ContentsChange {
public:
    // A null rack is allowed: nothing is locked and no rebuild is asked for, which lets a
    // container without a rack use the same edit functions.
    explicit ContentsChange(DB::Rack* r)
        : rack(r)
        , undo(r ? r->GetUndoBuffer() : nullptr) {
        if (undo) undo->Lock();
        if (rack) rack->BeginAudioChange(DB::AudioChange::Structure);
    }
    // Releases in the reverse order of the constructor. The rebuild is requested after the audio
    // change has ended but while the history is still locked.
    ~ContentsChange() {
        if (rack) {
            rack->EndAudioChange(DB::AudioChange::Structure);
            rack->RequestRebuild();
        }
        if (undo) undo->Unlock();
    }
    ContentsChange(const ContentsChange&) = delete;
    ContentsChange& operator=(const ContentsChange&) = delete;

private:
    DB::Rack* rack;
    PM::UndoBuffer* undo;
};

// Links a component into the container before its successor forward and takes it out backward; a removal is the
// same command the other way round. What the history drops while it is out of the list is disposed.
class ContentsLinkCommand final : public PM::UndoCommand {
public:
    ContentsLinkCommand(ComponentContainer& b, Component& c, Component* s, bool links)
        : box(b)
        , component(&c)
        , successor(s)
        , link(links) {}
    // An insertion (link true) links when run forward and unlinks when undone; a removal (link
    // false) unlinks forward, and its undo has false == false and so links again.
    bool Apply(bool forward, PM::UndoPhase) override {
        if (forward == link)
            box.LinkForUndo(*component, successor);
        else
            box.UnlinkForUndo(*component);
        return true;
    }
    bool OnDiscard() override {
        // The component is out of the list after an undone insertion (true != false) or a done
        // removal (false != true). Only then does nothing else hold it; in the other two cases the
        // list does and it must not be disposed here.
        if (link != IsDone()) box.DisposeUnowned(component);
        return true;
    }

private:
    ComponentContainer& box;
    Component* component;
    Component* successor;
    bool link;
};

// The translated key is put directly before the name, so keys end in a space. A component without
// a database, or with a type the database has no name for, shows its own name.
std::u16string Named(const char* key, const Component& c) {
    const DB::Database* db = c.GetDatabase();
    const std::u16string* type = db ? db->GetTypeName(c.GetTypeId()) : nullptr;
    return GP::GetApplicationTranslationTable().TranslateW(key) + (type ? *type : c.GetName());
}

} // namespace

ComponentContainer::~ComponentContainer() {
    // What is still linked here never reached a chain on its own: the container goes only once no chain holds it.
    while (Component* c = GetLast()) {
        Remove(c, false);
        delete c;
    }
}

// The container is its own single chain, at index 0; other indexes give null, which callers have
// to check.
DB::ComponentContainer* ComponentContainer::GetInnerChain(int index) const {
    return index == 0 ? const_cast<ComponentContainer*>(this) : nullptr;
}

// Searches to any depth through nested containers, but does not count the container itself as
// contained.
bool ComponentContainer::ContainsComponent(const Component* component) const {
    for (const Component* c = GetFirst(); c != nullptr; c = c->next)
        if (c == component || c->ContainsComponent(component)) return true;
    return false;
}

void ComponentContainer::OnRackTeardown() {
    for (Component* c = GetFirst(); c != nullptr; c = c->next)
        c->OnRackTeardown();
}

// The contents are told first, while their container is still in place; OnInserted goes the other
// way, container first.
void ComponentContainer::OnBeforeRemove() {
    for (Component* c = GetFirst(); c != nullptr; c = c->next)
        c->OnBeforeRemove();
    Component::OnBeforeRemove();
}

void ComponentContainer::OnInserted() {
    Component::OnInserted();
    RejoinInnerChains(*this);
}

// Reports the audio unit of everything below the owner to the database's listener, each component
// before its own contents. A component without a unit is not reported, but its inner chains are
// still walked.
void ComponentContainer::RejoinInnerChains(const Component& owner) {
    DB::Database* db = owner.GetDatabase();
    if (db == nullptr) return;
    for (int i = 0; i < owner.GetInnerChainCount(); ++i) {
        const DB::ComponentContainer* chain = owner.GetInnerChain(i);
        for (const Component* c = chain ? chain->GetFirst() : nullptr; c != nullptr; c = c->next) {
            if (ComponentAudioBase* unit = c->GetAudio()) db->GetListener().OnUnitInserted(*unit);
            RejoinInnerChains(*c);
        }
    }
}

// Gives a component that is configured but not yet linked; the caller owns it. Null when there is
// no registry, when the registry creates nothing for the type, or when the type is fixed, as fixed
// components cannot be contained.
std::unique_ptr<Component> ComponentContainer::CreateContained(int typeId) {
    DB::Database* db = GetDatabase();
    DB::ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    if (registry == nullptr) return nullptr;
    std::unique_ptr<Component> c = registry->CreateComponent(typeId);
    if (!c || c->IsFixed()) return nullptr;
    // The contents belong to this list, not to the rack's.
    c->SetContainer(this);
    if (DB::Rack* rack = GetRack()) rack->ConfigureComponent(*c);
    return c;
}

// Components that the rack has configured go back through it; a plain delete is left for a
// container without a rack.
void ComponentContainer::Dispose(Component* c) {
    if (DB::Rack* rack = GetRack())
        rack->DisposeUnowned(c);
    else
        delete c;
}

Component* ComponentContainer::InsertContained(std::unique_ptr<Component> component, Component* successor) {
    if (!component || component->IsFixed()) return nullptr;
    // A successor from another list would be no valid place here, so it is dropped and the
    // component is linked without one.
    if (successor != nullptr && !IsInList(successor)) successor = nullptr;
    component->SetContainer(this);
    if (DB::Rack* rack = GetRack()) rack->ConfigureComponent(*component);
    // From here the list or the undo command answers for the component, so the smart pointer has
    // to let go before either gets it.
    Component* c = component.release();
    DB::Rack* rack = GetRack();
    if (rack == nullptr) {
        LinkForUndo(*c, successor);
        return c;
    }
    PM::UndoScope scope(*rack, Named("insert ", *c));
    (void)rack->PerformCommand(std::make_unique<ContentsLinkCommand>(*this, *c, successor, true),
                               DB::AudioChange::Structure);
    return c;
}

// Does nothing for a component that is not directly in this list, including one in a nested
// container. With a rack the component stays alive in the undo command; without one there is no
// history and it is disposed at once.
void ComponentContainer::RemoveContained(Component& c) {
    if (!IsInList(&c)) return;
    DB::Rack* rack = GetRack();
    if (rack == nullptr) {
        UnlinkForUndo(c);
        Dispose(&c);
        return;
    }
    // The command below notes c.next while c is still linked. Removing B from A, B, C notes C, so
    // an undo puts B back before C.
    PM::UndoScope scope(*rack, Named("Remove ", c));
    // Its modulation, automation and assignments go with it, as they go with a component of the rack's own list.
    rack->ReleaseComponent(c);
    (void)rack->PerformCommand(std::make_unique<ContentsLinkCommand>(*this, c, c.next, false),
                               DB::AudioChange::Structure);
}

void ComponentContainer::ClearContainer() {
    if (IsEmpty()) return;
    DB::Rack* rack = GetRack();
    if (rack == nullptr) {
        while (Component* c = GetLast()) {
            UnlinkForUndo(*c);
            Dispose(c);
        }
        return;
    }
    // One scope around all removals, so that a single undo brings the whole contents back.
    PM::UndoScope scope(*rack, GP::GetApplicationTranslationTable().TranslateW("Clear Container"));
    // Every removal ends in a rebuild request, so compilation is held back until the list is
    // empty. The two calls must stay paired.
    rack->SuppressCompilation(true);
    // Going from the last component makes a null successor enough: A, B, C leave as C, B, A, and
    // undoing in reverse order appends A, then B, then C.
    while (Component* c = GetLast()) {
        rack->ReleaseComponent(*c);
        (void)rack->PerformCommand(std::make_unique<ContentsLinkCommand>(*this, *c, nullptr, false),
                                   DB::AudioChange::Structure);
    }
    rack->SuppressCompilation(false);
}

// The successor is looked up again because a command may run long after it was made. One that has
// left the list since is ignored.
void ComponentContainer::LinkForUndo(Component& c, Component* successor) {
    const ContentsChange change(GetRack());
    InsertRelative(&c, successor != nullptr && IsInList(successor) ? successor : nullptr, false, true);
}

// Takes the component out and releases its audio within the same audio change. It is not deleted:
// the caller or the undo command still holds it.
void ComponentContainer::UnlinkForUndo(Component& c) {
    const ContentsChange change(GetRack());
    Remove(&c, true);
    c.ReleaseAudio();
}

// Swaps the whole contents for the staged ones and takes ownership of them. It records no undo
// step, and one change spans both loops, so the audio side does not meet a half-filled list.
void ComponentContainer::Replace(Staged& staged) {
    const ContentsChange change(GetRack());
    while (Component* c = GetLast()) {
        Remove(c, true);
        Dispose(c);
    }
    for (auto& c : staged)
        AppendComponent(c.release(), true);
    staged.clear();
}

// The stored count is not needed for reading, since ReadContents goes by the elements it finds.
void ComponentContainer::WriteContents(GP::XmlNode& parent) const {
    GP::XmlNode contents;
    if (!parent.AppendElement(u"component-container", nullptr, &contents)) return;
    contents.SetAttribute(u"num-components", GP::IntToWString(Count()));
    for (const Component* c = GetFirst(); c != nullptr; c = c->next) {
        GP::XmlNode data;
        if (!contents.AppendElement(u"component-data", nullptr, &data)) continue;
        data.SetAttribute(u"component-id", GP::IntToWString(c->GetTypeId()));
        c->WriteState(data);
    }
}

// True with the contents untouched when the parent has no container element. False when an entry
// is malformed, cannot be created or exceeds the limit; the current contents then stay and no
// renames are reported.
bool ComponentContainer::ReadContents(const GP::XmlNode& parent) {
    renamed.clear();
    GP::XmlNode contents;
    if (!GP::FindKeyedChild(parent, u"component-container", contents)) return true;
    const bool fresh = !TakesStoredUuid();
    Renamed names;
    Staged staged;
    // The staged components were already configured by the rack, so they go through Dispose
    // instead of being deleted along with the list.
    auto fail = [&] {
        for (auto& c : staged)
            Dispose(c.release());
        return false;
    };
    GP::XmlNode data = contents;
    for (bool more = data.FirstChildElement(); more; more = data.NextSiblingElement()) {
        if (data.GetName() != u"component-data") continue;
        const auto type = ParseUnsigned(data.GetAttributeValue(u"component-id"));
        GP::XmlNode element;
        if (!type || *type > 0x7fffffffu || staged.size() >= DB::Rack::kMaxStoredComponents ||
            !GP::FindKeyedChild(data, u"component", element))
            return fail();
        std::unique_ptr<Component> c = CreateContained(static_cast<int>(*type));
        if (!c) return fail();
        // A container that does not take stored ids passes this on before the state is read, so
        // that nested containers follow it too. The flag is set back afterwards, for later loads.
        c->SetTakesStoredUuid(!fresh);
        c->ReadState(element);
        c->SetTakesStoredUuid(true);
        // Pairs each stored id with the new one and adds the pairs of nested containers. With A
        // and a box holding C, the outer list ends up with pairs for A, the box and C.
        if (fresh) {
            if (const std::optional<DB::Uuid> stored = StoredUuid(element)) names.emplace_back(*stored, c->GetUuid());
            if (const auto* inner = dynamic_cast<const ComponentContainer*>(c.get()))
                names.insert(names.end(), inner->renamed.begin(), inner->renamed.end());
        }
        staged.push_back(std::move(c));
    }
    Replace(staged);
    renamed = std::move(names);
    return true;
}

// The block holds the count, then for each component its type id followed by its own chunk.
// ReadContentsChunk has to read in exactly this order.
void ComponentContainer::WriteContentsChunk(GP::Stream& stream) const {
    GP::ChunkBlockWrite block(stream, kContentsBlockVersion);
    block.WriteInt32(Count());
    for (const Component* c = GetFirst(); c != nullptr; c = c->next) {
        block.WriteInt32(c->GetTypeId());
        c->WriteChunk(stream);
    }
    block.Close();
}

bool ComponentContainer::ReadContentsChunk(GP::Stream& stream) {
    Staged staged;
    bool ok = true;
    try {
        BlockReader block(stream);
        std::int32_t count = 0;
        // The count comes from the stream, so it is checked against the limit before it drives the
        // loop.
        ok = block->ReadInt32(count) && count >= 0 && count <= DB::Rack::kMaxStoredComponents;
        for (std::int32_t i = 0; ok && i < count; ++i) {
            std::int32_t type = 0;
            ok = block->ReadInt32(type) && block.HasRoomForBlock();
            std::unique_ptr<Component> c = ok ? CreateContained(type) : nullptr;
            ok = c != nullptr && c->ReadChunk(stream);
            // Staged even when its chunk could not be read, so that the cleanup below disposes it
            // with the others.
            if (c) staged.push_back(std::move(c));
        }
        ok = ok && block->Finish();
    } catch (const GP::ChunkBlockError&) {
        ok = false;
    }
    if (!ok) {
        for (auto& c : staged)
            Dispose(c.release());
        return false;
    }
    Replace(staged);
    return true;
}

void ComponentContainer::WriteChunk(GP::Stream& stream) const {
    Component::WriteChunk(stream);
    WriteContentsChunk(stream);
}

// The component's own part comes first, as WriteChunk writes it; if that fails the stream is not
// read further.
bool ComponentContainer::ReadChunk(GP::Stream& stream) {
    return Component::ReadChunk(stream) && ReadContentsChunk(stream);
}

// Copies the incoming stereo pair to channels 2 and 3, leaving channels 0 and 1 as the dry signal
// for Close.
void ContainerAudioData::Process(const float* const*, float* const* io, int frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    std::memcpy(io[2], io[0], bytes);
    std::memcpy(io[3], io[1], bytes);
}

namespace {
// outer += g (inner - outer), four frames at a time: the two are separate buffers, which the compiler cannot know.
void MixTowards(float* outer, const float* inner, float g, int frames) {
    // With outer 0.2, inner 1.0 and g 0.25 a sample becomes 0.2 + 0.25 * 0.8 = 0.4; g 0 keeps
    // outer. For 10 frames two vector steps cover 8 and the scalar loop takes the last 2.
    const DSP::Float4 g4(g);
    int n = 0;
    for (; n + 4 <= frames; n += 4) {
        const DSP::Float4 o = DSP::Float4::LoadUnaligned(outer + n);
        (o + g4 * (DSP::Float4::LoadUnaligned(inner + n) - o)).StoreUnaligned(outer + n);
    }
    for (; n < frames; ++n)
        outer[n] += g * (inner[n] - outer[n]);
}

// MixTowards(outer, copy of outer, g) on both channels: outer += g (outer - outer). At g = 1 the product is its
// factor to the bit (NaN included), so the multiply goes.
template <bool UnitGain>
void MixWithItself(float* left, float* right, float g, int frames) {
    // For finite samples and gain the difference is zero and the value stays: 0.5 + g * (0.5 -
    // 0.5) = 0.5. An infinite sample turns into NaN, as it would in the full mix, so this is not
    // the same as skipping the work.
    const DSP::Float4 g4(g);
    auto mix = [g4](DSP::Float4 o) {
        if constexpr (UnitGain)
            return o + (o - o);
        else
            return o + g4 * (o - o);
    };
    // Eight frames a step, so that the loop's count and branch are paid once for four vectors.
    int n = 0;
    for (; n + 8 <= frames; n += 8) {
        mix(DSP::Float4::LoadUnaligned(left + n)).StoreUnaligned(left + n);
        mix(DSP::Float4::LoadUnaligned(left + n + 4)).StoreUnaligned(left + n + 4);
        mix(DSP::Float4::LoadUnaligned(right + n)).StoreUnaligned(right + n);
        mix(DSP::Float4::LoadUnaligned(right + n + 4)).StoreUnaligned(right + n + 4);
    }
    // Takes at most one step after the loop above: 15 frames split into 8, 4 and 3 single ones.
    for (; n + 4 <= frames; n += 4) {
        mix(DSP::Float4::LoadUnaligned(left + n)).StoreUnaligned(left + n);
        mix(DSP::Float4::LoadUnaligned(right + n)).StoreUnaligned(right + n);
    }
    for (; n < frames; ++n) {
        left[n] += g * (left[n] - left[n]);
        right[n] += g * (right[n] - right[n]);
    }
}

// MixWithItself on the wide unit, eight frames at a time: the same operations on each sample.
template <bool UnitGain>
[[gnu::target("avx2"), gnu::flatten]] void MixWithItselfWide(float* left, float* right, float g, int frames) {
    const DSP::Float8 g8(g);
    auto mix = [g8](DSP::Float8 o) {
        if constexpr (UnitGain)
            return o + (o - o);
        else
            return o + g8 * (o - o);
    };
    int n = 0;
    for (; n + 8 <= frames; n += 8) {
        mix(DSP::Float8::LoadUnaligned(left + n)).StoreUnaligned(left + n);
        mix(DSP::Float8::LoadUnaligned(right + n)).StoreUnaligned(right + n);
    }
    for (; n < frames; ++n) {
        left[n] += g * (left[n] - left[n]);
        right[n] += g * (right[n] - right[n]);
    }
}

// The wide version is compiled for AVX2 and would fault on a processor without it, so it may be
// called only when the wide unit is the active one.
template <bool UnitGain>
void MixWithItselfOn(DSP::VectorUnit unit, float* left, float* right, float g, int frames) {
    if (unit == DSP::VectorUnit::Wide)
        MixWithItselfWide<UnitGain>(left, right, g, frames);
    else
        MixWithItself<UnitGain>(left, right, g, frames);
}
} // namespace

// When the container is off, channels 0 and 1 stay as they came and the wet gain does not advance.
void ContainerAudioData::Close(float* const* io, int frames) {
    if (IsOff() || frames <= 0) return;
    if (!wet.running) {
        // A settled mix: the step is zero, so every frame takes the same gain as the first.
        wet.Advance();
        const float g = wet.current[0][0];
        MixTowards(io[0], io[2], g, frames);
        MixTowards(io[1], io[3], g, frames);
        return;
    }
    // While the gain is moving it advances once per frame, and both channels of a frame use the
    // same value.
    for (int n = 0; n < frames; ++n) {
        wet.Advance();
        const float g = wet.current[0][0];
        io[0][n] += g * (io[2][n] - io[0][n]);
        io[1][n] += g * (io[3][n] - io[1][n]);
    }
}

// Does what Close would do if the inner pair equalled the outer one, without reading channels 2
// and 3. The wet gain advances just as in Close, so a ramp keeps its timing whichever of the two
// runs.
void ContainerAudioData::PassThrough(float* const* io, int frames) {
    if (IsOff() || frames <= 0) return;
    if (!wet.running) {
        wet.Advance();
        const float g = wet.current[0][0];
        if (g == 1.0f)
            MixWithItselfOn<true>(DSP::ActiveVectorUnit(), io[0], io[1], g, frames);
        else
            MixWithItselfOn<false>(DSP::ActiveVectorUnit(), io[0], io[1], g, frames);
        return;
    }
    for (int n = 0; n < frames; ++n) {
        wet.Advance();
        const float g = wet.current[0][0];
        io[0][n] += g * (io[0][n] - io[0][n]);
        io[1][n] += g * (io[1][n] - io[1][n]);
    }
}

void ComponentContainerAudio::Open(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                   const AudioBufferSet&) {
    // The cast is unchecked: this function, like Close and Pass, may be given only units of this
    // class.
    auto& self = static_cast<ComponentContainerAudio&>(unit);
    if (channels >= kChannels && !self.data.IsOff()) self.data.Process(io, io, frames);
}

void ComponentContainerAudio::Close(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                    const AudioBufferSet&) {
    auto& self = static_cast<ComponentContainerAudio&>(unit);
    if (channels >= kChannels) self.data.Close(io, frames);
}

void ComponentContainerAudio::Pass(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                   const AudioBufferSet&) {
    auto& self = static_cast<ComponentContainerAudio&>(unit);
    // Two channels are enough here, since PassThrough touches only the outer pair.
    if (channels >= 2) self.data.PassThrough(io, frames);
}

// Null when the owner is not a container; Save and Load then handle only the base state.
ComponentContainer* ComponentContainerAudio::Container() const {
    return dynamic_cast<ComponentContainer*>(GetOwner());
}

// The base goes first because the contents are written inside the component-audio element, which
// must exist by then; without it they are not saved.
void ComponentContainerAudio::Save(GP::XmlNode& component) const {
    ComponentAudioBase::Save(component);
    GP::XmlNode audio;
    if (ComponentContainer* c = Container(); c && GP::FindKeyedChild(component, u"component-audio", audio))
        c->WriteContents(audio);
}

// The result of reading the contents is dropped: after a failure the container keeps the contents
// it had, and the base state stays loaded.
void ComponentContainerAudio::Load(const GP::XmlNode& component) {
    ComponentAudioBase::Load(component);
    GP::XmlNode audio;
    if (ComponentContainer* c = Container(); c && GP::FindKeyedChild(component, u"component-audio", audio))
        (void)c->ReadContents(audio);
}

} // namespace MV::TAV::COMP
