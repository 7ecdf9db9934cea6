// The cabinet head and its cabinets: a new head comes with one cabinet, copies take the free slots up to eight, a
// cabinet that finds no free slot or no head stays without one, and the cabinets' every value reaches the sound.

#include "support/AmpRig.h"

#include "components/amps/cabinets/CabinetHead.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

std::vector<int> Slots(DB::Rack& rack) {
    std::vector<int> slots;
    for (Component* c : RackList(rack))
        if (auto* cabinet = dynamic_cast<Cabinet*>(c)) slots.push_back(cabinet->GetSlotIndex());
    return slots;
}

double Energy(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float v : samples)
        sum += static_cast<double>(v) * v;
    return sum;
}

std::vector<float> Guitar(std::size_t frames) {
    std::vector<float> x(frames);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] = 0.3f * std::sin(0.031f * static_cast<float>(n)) + 0.1f * std::sin(0.37f * static_cast<float>(n));
    return x;
}

std::vector<float> Play(DB::Rack& rack, std::size_t frames = 12800) {
    const std::vector<float> in = Guitar(frames);
    return ListRenderer(RackList(rack)).Run(in, in);
}

TEST(CabinetHeadTest, ANewHeadComesWithACabinetThatPlays) {
    AmpInstance instance;
    auto* head = dynamic_cast<CabinetHead*>(instance.Rack().InsertNewComponent(Component::kCabinetHeadType, {}, false));
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->GetDependentCount(), 1);
    auto* cabinet = dynamic_cast<Cabinet*>(head->GetDependent(0));
    ASSERT_NE(cabinet, nullptr);
    EXPECT_EQ(head->next, cabinet);
    EXPECT_EQ(cabinet->GetSlotIndex(), 0);
    EXPECT_EQ(cabinet->GetHead(), head);
    EXPECT_EQ(cabinet->GetGroupHead(), head);
    EXPECT_FALSE(cabinet->IsVisible());
    EXPECT_EQ(head->CountUsedSlots(), 1);
    EXPECT_GT(Energy(Play(instance.Rack())), 1.0);

    // Its "On" switch takes the cabinet out of the mix.
    cabinet->GetAudio()->FindParameterById(u"On")->SetValueBool(false);
    const std::vector<float> off = Play(instance.Rack());
    EXPECT_LT(Energy(std::vector<float>(off.end() - 2560, off.end())), 1e-12);

    // Removing the head takes its cabinet along; undone, both are back and the cabinet holds its slot again.
    (void)instance.Rack().RemoveComponent(*head);
    EXPECT_EQ(instance.Rack().CountUserComponents(), 0);
    ASSERT_TRUE(instance.database.GetUndoBuffer()->Undo());
    EXPECT_EQ(Slots(instance.Rack()), std::vector<int>{0});
    EXPECT_EQ(head->GetDependentCount(), 1);
}

TEST(CabinetHeadTest, LearningSettlesTheMasterVolumeAndTheMetersShowTheOutput) {
    AmpInstance instance;
    instance.database.SetSampleRate(48000.0f);
    auto* head = dynamic_cast<CabinetHead*>(instance.Rack().InsertNewComponent(Component::kCabinetHeadType, {}, false));
    ASSERT_NE(head, nullptr);
    auto& unit = dynamic_cast<CabinetHeadAudio&>(*head->GetAudio());
    ParameterBase& volume = *unit.FindParameterById(u"MV");
    ParameterBase& learn = *unit.FindParameterById(u"LL");
    EXPECT_FALSE(learn.HasFlag(ParameterFlag::kStored));
    EXPECT_FLOAT_EQ(volume.GetValueFloat(), 0.5f);

    // Learning starts from the top of the range, and only while the head plays.
    head->SwitchOffAudio(false);
    learn.SetValueBool(true);
    EXPECT_FALSE(learn.GetValueBool());
    EXPECT_FLOAT_EQ(volume.GetValueFloat(), 0.5f);
    head->SwitchOnAudio(false);
    learn.SetValueBool(true);
    EXPECT_FLOAT_EQ(volume.GetValueFloat(), 1.0f);

    // Six seconds of a loud signal: the volume comes down, learning ends after five by itself, and the loudest
    // peak of the last second sits near -6 dB.
    std::vector<float> in(48000 * 6);
    for (std::size_t n = 0; n < in.size(); ++n)
        in[n] = 0.9f * std::sin(0.05f * static_cast<float>(n));
    const std::vector<float> out = ListRenderer(RackList(instance.Rack())).Run(in, in);
    volume.Poll();
    learn.Poll();
    EXPECT_LT(volume.GetValueFloat(), 0.9f);
    EXPECT_FALSE(learn.GetValueBool());
    float last = 0.0f;
    for (std::size_t i = out.size() - 48000; i < out.size(); ++i)
        last = std::max(last, std::fabs(out[i]));
    EXPECT_GT(last, 0.3f);
    EXPECT_LT(last, 0.6f);

    // The meters were fed by every block: a take reads the highest output level and resets it.
    const float left = unit.TakePeak(0);
    EXPECT_GT(left, 0.3f);
    EXPECT_LE(left, 1.0f);
    EXPECT_GT(unit.TakePeak(1), 0.3f);
    EXPECT_EQ(unit.TakePeak(0), 0.0f);

    // A knob turned while learning is not taken; after it, it is.
    volume.SetValueFloat(0.25f);
    (void)ListRenderer(RackList(instance.Rack())).Run(std::vector<float>(1280), std::vector<float>(1280));
    volume.Poll();
    EXPECT_FLOAT_EQ(volume.GetValueFloat(), 0.25f);
}

TEST(CabinetHeadTest, CopiesFillTheEightSlotsAndANinthCabinetStaysWithoutOne) {
    AmpInstance instance;
    auto* head = dynamic_cast<CabinetHead*>(instance.Rack().InsertNewComponent(Component::kCabinetHeadType, {}, false));
    ASSERT_NE(head, nullptr);
    auto* first = dynamic_cast<Cabinet*>(head->GetDependent(0));
    ASSERT_NE(first, nullptr);
    first->GetAudio()->FindParameterById(u"Cab")->SetValueInt(14);
    for (int i = 0; i < 9; ++i)
        first->AddCopy();
    EXPECT_EQ(head->CountUsedSlots(), CabinetHead::kSlots);
    EXPECT_EQ(head->GetDependentCount(), CabinetHead::kSlots);
    EXPECT_EQ(instance.Rack().CountUserComponents(), 1 + CabinetHead::kSlots);
    // Each copy goes right after its source, so the later copies stand nearer the head.
    EXPECT_EQ(Slots(instance.Rack()), (std::vector<int>{0, 7, 6, 5, 4, 3, 2, 1}));
    auto* copy = dynamic_cast<Cabinet*>(first->next);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAudio()->FindParameterById(u"Cab")->GetValueInt(), 14);
    EXPECT_FALSE(copy->GetUuid() == first->GetUuid());

    // A ninth cabinet put in by other means finds no slot: it is not the head's, and nothing else changes.
    Component* ninth = instance.Rack().InsertComponent(instance.Registry().CreateComponent(kCabPanelType.typeId), true,
                                                       first, false, false);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(static_cast<Cabinet*>(ninth)->GetSlotIndex(), -1);
    EXPECT_EQ(head->GetDependentCount(), CabinetHead::kSlots);
    EXPECT_TRUE(std::isfinite(static_cast<float>(Energy(Play(instance.Rack(), 1280)))));
    // Removing it leaves the others' slots alone; removing a registered one frees its slot for the next.
    (void)instance.Rack().RemoveComponent(*ninth);
    EXPECT_EQ(head->CountUsedSlots(), CabinetHead::kSlots);
    (void)instance.Rack().RemoveComponent(*copy);
    EXPECT_EQ(head->CountUsedSlots(), CabinetHead::kSlots - 1);
    first->AddCopy();
    EXPECT_EQ(static_cast<Cabinet*>(first->next)->GetSlotIndex(), 7);
}

TEST(CabinetHeadTest, ACabinetWithoutAHeadStaysWithoutASlot) {
    AmpInstance instance;
    Component* cabinet =
        instance.Rack().InsertComponent(instance.Registry().CreateComponent(kCabPanelType.typeId), true);
    ASSERT_NE(cabinet, nullptr);
    EXPECT_EQ(static_cast<Cabinet*>(cabinet)->GetSlotIndex(), -1);
    EXPECT_EQ(static_cast<Cabinet*>(cabinet)->GetHead(), nullptr);
    cabinet->GetAudio()->FindParameterById(u"Vol")->SetValueFloat(0.9f);
    static_cast<Cabinet*>(cabinet)->AddCopy();
    EXPECT_EQ(instance.Rack().CountUserComponents(), 1);
    (void)instance.Rack().RemoveComponent(*cabinet);
    EXPECT_EQ(instance.Rack().CountUserComponents(), 0);
}

TEST(CabinetHeadTest, EveryValueOfACabinetChangesTheSound) {
    auto render = [](const std::u16string& id, float v) {
        AmpInstance instance;
        Component* head = instance.Rack().InsertNewComponent(Component::kCabinetHeadType, {}, false);
        auto* cabinet = static_cast<Cabinet*>(head->GetDependent(0));
        // A second cabinet (the distances count from the nearest microphone) and some room, so that every value has
        // something to act on.
        cabinet->AddCopy();
        cabinet->GetAudio()->FindParameterById(u"Rm")->SetValueFloat(0.4f);
        cabinet->GetAudio()->FindParameterById(u"Dst")->SetValueFloat(0.3f);
        cabinet->GetAudio()->FindParameterById(u"Pan")->SetValueFloat(0.3f);
        cabinet->GetAudio()->FindParameterById(id)->SetNormalized(v);
        const std::vector<float> in = Guitar(12800);
        std::vector<float> left = in, right = in;
        for (std::size_t n = 0; n < right.size(); ++n)
            right[n] = 0.5f * in[(n * 7) % in.size()];
        return ListRenderer(RackList(instance.Rack())).Run(left, right);
    };
    AmpInstance probe;
    std::unique_ptr<Component> cabinet = probe.Make(kCabPanelType.typeId);
    for (const auto& p : cabinet->GetAudio()->GetParameters()) {
        SCOPED_TRACE(std::string(p->GetShortId().begin(), p->GetShortId().end()));
        ASSERT_TRUE(p->HasFlag(ParameterFlag::kStored));
        const std::vector<float> low = render(p->GetShortId(), 0.0f);
        EXPECT_TRUE(low != render(p->GetShortId(), 1.0f) || low != render(p->GetShortId(), 0.3f));
    }
}

TEST(CabinetHeadTest, AChunkStoredInTheBigViewComesBackInTheMidView) {
    AmpInstance instance;
    std::unique_ptr<Component> a = instance.Make(Component::kCabinetHeadType);
    a->SetViewMode(ViewMode::Big);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    a->WriteChunk(stream);
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    std::unique_ptr<Component> b = instance.Make(Component::kCabinetHeadType);
    ASSERT_TRUE(b->ReadChunk(stream));
    EXPECT_EQ(b->GetViewMode(), ViewMode::Mid);
}

TEST(CabinetHeadTest, ARackReadBackKeepsTheHeadsCabinets) {
    std::string text;
    {
        AmpInstance instance;
        auto* head =
            static_cast<CabinetHead*>(instance.Rack().InsertNewComponent(Component::kCabinetHeadType, {}, false));
        static_cast<Cabinet*>(head->GetDependent(0))->AddCopy();
        GP::XmlDocument document;
        GP::XmlNode root;
        ASSERT_TRUE(document.Create("state") && document.GetRootElement(root));
        instance.Rack().Save(root);
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
        ASSERT_TRUE(document.Write(stream, false));
        text.assign(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                    static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
    }
    AmpInstance other;
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    GP::XmlDocument document;
    GP::XmlNode root;
    ASSERT_TRUE(document.Parse(stream, static_cast<std::int64_t>(text.size())) && document.GetRootElement(root));
    ASSERT_TRUE(other.Rack().Load(root));
    EXPECT_EQ(other.Rack().CountUserComponents(), 3);
    EXPECT_EQ(Slots(other.Rack()), (std::vector<int>{0, 1}));
    auto* head = dynamic_cast<CabinetHead*>(other.Rack().GetFirst());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetDependentCount(), 2);
}

// A head with `count` cabinets, the n-th set to cabinet number n + 1.
CabinetHead& HeadWith(AmpInstance& instance, int count) {
    auto* head = static_cast<CabinetHead*>(instance.Rack().InsertNewComponent(Component::kCabinetHeadType, {}, false));
    for (int i = 1; i < count; ++i)
        static_cast<Cabinet*>(head->GetDependent(0))->AddCopy();
    for (int i = 0; i < head->GetDependentCount(); ++i)
        head->GetDependent(i)->GetAudio()->FindParameterById(u"Cab")->SetValueInt(i + 1);
    return *head;
}

std::vector<int> Numbers(const CabinetHead& head) {
    std::vector<int> numbers;
    for (int i = 0; i < head.GetDependentCount(); ++i)
        numbers.push_back(head.GetDependent(i)->GetAudio()->FindParameterById(u"Cab")->GetValueInt());
    return numbers;
}

TEST(CabinetHeadPresetTest, APresetCarriesTheCabinetsAndReplacesThoseNearestTheHead) {
    AmpInstance instance;
    CabinetHead& two = HeadWith(instance, 2);
    GP::MemoryStream chunk;
    ASSERT_TRUE(chunk.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    two.SavePresetChunk(chunk);
    GP::XmlDocument document;
    GP::XmlNode xml;
    ASSERT_TRUE(document.Create("preset") && document.GetRootElement(xml));
    two.SavePresetXml(xml);

    // Onto a head with four: the two nearest the head go, the last two take the preset's values.
    instance.Rack().ClearSelection();
    CabinetHead& four = HeadWith(instance, 4);
    ASSERT_EQ(Numbers(four), (std::vector<int>{1, 2, 3, 4}));
    const DB::Uuid third = four.GetDependent(2)->GetUuid(), fourth = four.GetDependent(3)->GetUuid();
    (void)chunk.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    ASSERT_TRUE(four.LoadPresetChunk(chunk));
    ASSERT_EQ(four.GetDependentCount(), 2);
    EXPECT_EQ(Numbers(four), Numbers(two));
    EXPECT_TRUE(four.GetDependent(0)->GetUuid() == third);
    EXPECT_TRUE(four.GetDependent(1)->GetUuid() == fourth);
    EXPECT_EQ(instance.Rack().CountUserComponents(), 3 + 3);

    // The XML form does the same, growing the list again.
    instance.Rack().ClearSelection();
    CabinetHead& big = HeadWith(instance, 1);
    big.LoadPresetXml(xml);
    EXPECT_EQ(Numbers(big), Numbers(two));
}

TEST(CabinetHeadPresetTest, ACountOfZeroKeepsTheCabinetsInXmlAndRemovesThemFromAChunk) {
    AmpInstance instance;
    CabinetHead& head = HeadWith(instance, 3);
    GP::XmlDocument document;
    GP::XmlNode xml, element;
    ASSERT_TRUE(document.Create("preset") && document.GetRootElement(xml));
    head.SavePresetXml(xml);
    ASSERT_TRUE(GP::FindKeyedChild(xml, u"cabinet-head", element));
    element.SetAttribute(u"num-registered-subcabinets", u"0");
    head.LoadPresetXml(xml);
    EXPECT_EQ(head.GetDependentCount(), 3);
    // A count far beyond the slots is held to eight.
    element.SetAttribute(u"num-registered-subcabinets", u"4000000000");
    head.LoadPresetXml(xml);
    EXPECT_EQ(head.GetDependentCount(), CabinetHead::kSlots);

    // A chunk whose cabinet block is missing counts none.
    GP::MemoryStream chunk;
    ASSERT_TRUE(chunk.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    head.WriteChunk(chunk);
    (void)chunk.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    ASSERT_TRUE(head.LoadPresetChunk(chunk));
    EXPECT_EQ(head.GetDependentCount(), 0);
    EXPECT_EQ(instance.Rack().CountUserComponents(), 1);
}

} // namespace
} // namespace MV::TAV::COMP::Test
