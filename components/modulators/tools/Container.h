#pragma once
// The Container: one rack entry that carries a chain of its own, with a power switch. Its views' connection
// switches list parameters under a key of row x 10 + column; the connections are kept in arrival order and stored
// with the container, each as its target component's uuid and the parameter's long name.
//
// GlobalFx: the rack's hidden, fixed container behind the user's chain. Nothing may follow it, and it empties
// itself into the deletion queue when the rack is torn down.

#include "components/framework/ComponentType.h"
#include "components/framework/ContainerComponent.h"
#include "components/modulators/tools/ContainerViews.h"

#include <deque>
#include <map>

namespace MV::TAV::COMP {

// One connection of a container's connection switch.
struct ParameterConnection {
    DB::Uuid target;
    std::u16string parameter;
    bool operator==(const ParameterConnection&) const = default;
};

inline constexpr ComponentTypeRow kContainerType{.typeId = 90000,
                                                 .displayName = u"Container",
                                                 .category = u"Tools",
                                                 .cidFileName = u"CrossOver.cid",
                                                 .pictureId = 900,
                                                 .largePictureId = 899,
                                                 .smallForm = 556,
                                                 .midForm = 556,
                                                 .bigForm = 83,
                                                 .views = &kContainerViews};
inline constexpr ComponentTypeRow kGlobalFxType{.typeId = 99000,
                                                .displayName = u"GlobalFx",
                                                .category = u"Hidden",
                                                .pictureId = 489,
                                                .largePictureId = 489,
                                                .midForm = 78,
                                                .powerSwitch = false,
                                                .views = &kGlobalFxViews};

class CombinatorAudio final : public ComponentContainerAudio {};
class GlobalFxAudio final : public ComponentContainerAudio {};

class Combinator final : public TypedComponent<kContainerType, CombinatorAudio, ComponentContainer> {
public:
    static constexpr std::int32_t kConnectionsBlockVersion = 1;
    static constexpr int kMaxStoredConnections = 4096;
    using Connections = std::deque<ParameterConnection>;

    [[nodiscard]] static constexpr int Key(int row, int column) { return row * 10 + column; }
    // The queue of the switch at row and column; an empty one is made for a key not yet used.
    Connections& GetConnections(int row, int column) { return connections[Key(row, column)]; }
    // Appends to the switch's queue; the face shown then binds its controls to the queue again.
    void AddConnection(int row, int column, ParameterConnection connection);
    [[nodiscard]] const std::map<int, Connections>& GetAllConnections() const { return connections; }

    void WriteState(GP::XmlNode& parent) const override;
    void ReadState(const GP::XmlNode& element) override;
    void WriteChunk(GP::Stream& stream) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;

private:
    std::map<int, Connections> connections;
};

class GlobalFx final : public TypedComponent<kGlobalFxType, GlobalFxAudio, ComponentContainer> {
public:
    GlobalFx() { SetVisible(false); }
    [[nodiscard]] bool IsFixed() const override { return true; }
    [[nodiscard]] bool AcceptsSuccessor(const Component*) const override { return false; }
    void OnRackTeardown() override;
};

} // namespace MV::TAV::COMP
