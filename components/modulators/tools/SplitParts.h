#pragma once
// The split and the crossover: each a group of three rack components. The head opens two lanes, the B part closes
// lane A and opens lane B, the mixer joins them. In rack order a group reads head, lane A, B part, lane B, mixer,
// and groups nest inside lanes. Only the head is offered to the user; it creates the other two as its dependents,
// which the rack inserts right after it and removes with it. None of the parts has a power switch: each runs from
// the moment it joins the rack, and switches itself on again after its state is read.

#include "components/framework/ComponentType.h"
#include "components/modulators/tools/SplitAudio.h"
#include "components/modulators/tools/SplitViews.h"

namespace MV::TAV::COMP {

class SplitBaseA : public Component {
public:
    static constexpr int kPartB = 0, kPartMix = 1;

    [[nodiscard]] SplitRole GetSplitRole() const override { return SplitRole::PartA; }
    [[nodiscard]] bool IsGroupHeadSelf() const override { return false; }
    [[nodiscard]] int GetDependentCount() const override { return 2; }
    // Created on first use through the registry; null without a database.
    [[nodiscard]] Component* GetDependent(int index) const override;
    // The head may be dropped in front of a component before itself or after its mixer, not inside its group, and
    // nowhere while Ctrl is held.
    [[nodiscard]] bool IsValidNeighbour(const Component* candidate) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;
    void SetSplitNumbering(int depth, int ordinal) override;

    void SetPartner(Component* b) { partner = b; }
    void SetMixPartner(Component* mix) { mixPartner = mix; }
    [[nodiscard]] Component* GetPartner() const { return partner; }
    [[nodiscard]] Component* GetMixPartner() const { return mixPartner; }
    [[nodiscard]] bool HasPartner() const { return partner != nullptr; }
    [[nodiscard]] bool HasMixPartner() const { return mixPartner != nullptr; }
    [[nodiscard]] int GetNestingDepth() const { return depth; }
    [[nodiscard]] int GetOrdinal() const { return ordinal; }

    // The head of a B part or mixer: walking back, a mixer opens a nested group and a head closes one; the first
    // head met with no group open is the answer. Null outside a rack or with no head before it.
    [[nodiscard]] static SplitBaseA* FindMatchingPartner(const Component* part);
    // The head's unit hands the mixer's settings to the head's data (null takes them back).
    virtual void LinkMixSettings(const SplitLaneSettings* settings) = 0;

protected:
    [[nodiscard]] virtual int PartnerType(int index) const = 0;

private:
    mutable Component* partner = nullptr;
    mutable Component* mixPartner = nullptr;
    int depth = -1;
    int ordinal = -1;
};

class SplitBaseB : public Component {
public:
    [[nodiscard]] SplitRole GetSplitRole() const override { return SplitRole::PartB; }
    [[nodiscard]] bool IsGroupHeadSelf() const override { return false; }
    [[nodiscard]] const Component* GetGroupHead() const override { return SplitBaseA::FindMatchingPartner(this); }
    [[nodiscard]] bool IsValidNeighbour(const Component* candidate) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;
    void OnInserted() override;
};

class SplitBaseMix : public Component {
public:
    [[nodiscard]] SplitRole GetSplitRole() const override { return SplitRole::Mix; }
    [[nodiscard]] bool IsGroupHeadSelf() const override { return false; }
    [[nodiscard]] const Component* GetGroupHead() const override { return SplitBaseA::FindMatchingPartner(this); }
    // Only after the group's B part.
    [[nodiscard]] bool IsValidNeighbour(const Component* candidate) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;
    void OnInserted() override;
    void OnBeforeRemove() override;

protected:
    [[nodiscard]] virtual const SplitLaneSettings* GetLaneSettings() const = 0;
};

inline constexpr ComponentTypeRow kSplitAType{.typeId = 7000,
                                              .displayName = u"Split",
                                              .category = u"Tools",
                                              .cidFileName = u"Split.cid",
                                              .pictureId = 695,
                                              .largePictureId = 704,
                                              .smallForm = 164,
                                              .powerSwitch = false,
                                              .views = &kSplitPartViews};
inline constexpr ComponentTypeRow kCrossOverAType{.typeId = 50000,
                                                  .displayName = u"CrossOver",
                                                  .category = u"Tools",
                                                  .cidFileName = u"CrossOver.cid",
                                                  .pictureId = 900,
                                                  .largePictureId = 899,
                                                  .smallForm = 338,
                                                  .powerSwitch = false,
                                                  .views = &kCrossOverPartViews};
inline constexpr ComponentTypeRow kSplitBType{.typeId = 8000,
                                              .displayName = u"Split B",
                                              .category = u"Hidden",
                                              .pictureId = 489,
                                              .largePictureId = 509,
                                              .smallForm = 52,
                                              .powerSwitch = false,
                                              .views = &kSplitPartViews};
inline constexpr ComponentTypeRow kSplitMixType{.typeId = 9000,
                                                .displayName = u"Split Mix",
                                                .category = u"Hidden",
                                                .pictureId = 489,
                                                .largePictureId = 489,
                                                .smallForm = 282,
                                                .midForm = 54,
                                                .powerSwitch = false,
                                                .views = &kSplitMixViews};
inline constexpr ComponentTypeRow kCrossOverBType{.typeId = 51000,
                                                  .displayName = u"CrossOver B",
                                                  .category = u"Hidden",
                                                  .pictureId = 489,
                                                  .largePictureId = 489,
                                                  .smallForm = 339,
                                                  .powerSwitch = false,
                                                  .views = &kCrossOverPartViews};
inline constexpr ComponentTypeRow kCrossOverMixType{.typeId = 52000,
                                                    .displayName = u"CrossOver Mix",
                                                    .category = u"Hidden",
                                                    .pictureId = 489,
                                                    .largePictureId = 489,
                                                    .smallForm = 340,
                                                    .midForm = 281,
                                                    .powerSwitch = false,
                                                    .views = &kCrossOverMixViews};

template <const ComponentTypeRow& Row, class Audio, int BType, int MixType>
class SplitHead final : public TypedComponent<Row, Audio, SplitBaseA> {
public:
    void LinkMixSettings(const SplitLaneSettings* settings) override {
        if (auto* unit = static_cast<Audio*>(this->GetAudio())) unit->LinkSettings(settings);
    }

protected:
    int PartnerType(int index) const override { return index == SplitBaseA::kPartB ? BType : MixType; }
};

template <const ComponentTypeRow& Row, class Audio>
class SplitMixer final : public TypedComponent<Row, Audio, SplitBaseMix> {
protected:
    const SplitLaneSettings* GetLaneSettings() const override {
        auto* unit = static_cast<Audio*>(this->GetAudio());
        return unit ? unit->GetSettings() : nullptr;
    }
};

using SplitA = SplitHead<kSplitAType, SplitAAudio, kSplitBType.typeId, kSplitMixType.typeId>;
using CrossOverA = SplitHead<kCrossOverAType, CrossOverAAudio, kCrossOverBType.typeId, kCrossOverMixType.typeId>;
using SplitB = TypedComponent<kSplitBType, SplitBAudio, SplitBaseB>;
using CrossOverB = TypedComponent<kCrossOverBType, CrossOverBAudio, SplitBaseB>;
using SplitMix = SplitMixer<kSplitMixType, SplitMixAudio>;
using CrossOverMix = SplitMixer<kCrossOverMixType, CrossOverMixAudio>;

} // namespace MV::TAV::COMP
