/*
 * Makes the group's faces act as one: dragging a B part or mixer starts a drag from its head, and
 * the crossover's bands take a colour from the head's nesting depth. Both look the head up afresh
 * each time, so they follow changes in rack order.
 */
#include "components/modulators/tools/SplitViews.h"

#include "components/modulators/tools/SplitParts.h"
#include "mgl/src/Controls/LabelControl.h"
#include "rack/databases/UIDatabaseBase.h"

#include <span>

namespace MV::TAV::COMP {

namespace {

constexpr std::int32_t kHeadBands[] = {3, 6, 7, 9};
constexpr std::int32_t kPartBands[] = {3, 6};

// A head must answer for itself first, because the backward search starts before the part and
// would give a nested head the head of the group around it.
const SplitBaseA* HeadOf(const Component* c) {
    if (c == nullptr) return nullptr;
    if (const auto* head = dynamic_cast<const SplitBaseA*>(c)) return head;
    return SplitBaseA::FindMatchingPartner(c);
}

} // namespace

template <const ViewRow& Row>
void GroupPartView<Row>::BeginDrag() {
    Component* part = this->GetComponent();
    const SplitBaseA* head = HeadOf(part);
    GUI::UIDatabaseBase* ui = this->GetUserInterface();
    // The head itself, or a part left without one, drags alone.
    if (ui == nullptr || head == nullptr || head == part) return TableView<Row>::BeginDrag();
    ui->BeginComponentDrag(const_cast<SplitBaseA&>(*head), part);
}

// The member bodies are in this source file, so each view row the header uses needs its
// instantiation here to link.
template class GroupPartView<kBareView>;
template class GroupPartView<kSplitMixView>;
template class GroupPartView<kCrossOverMixView>;

template <const ViewRow& Row>
void GroupColouredView<Row>::BindControls() {
    TableView<Row>::BindControls();
    // Forgets the last colour so that newly bound controls are painted even if the depth is
    // unchanged.
    shown = 1;
    Paint();
}

template <const ViewRow& Row>
void GroupColouredView<Row>::OnTimer(std::int32_t elapsed) {
    TableView<Row>::OnTimer(elapsed);
    Paint();
}

template <const ViewRow& Row>
void GroupColouredView<Row>::Paint() {
    const Component* c = this->GetComponent();
    const SplitBaseA* head = HeadOf(c);
    // A part without its head finds no group and colours nothing.
    const std::uint32_t colour = head != nullptr ? GroupDepthColour(head->GetNestingDepth()) : 0;
    // The timer repaints only on a change. With colour 0 the bands keep what they last showed.
    if (colour == shown || colour == 0) return;
    shown = colour;
    const bool isHead = dynamic_cast<const SplitBaseA*>(c) != nullptr;
    for (std::int32_t id :
         isHead ? std::span<const std::int32_t>(kHeadBands) : std::span<const std::int32_t>(kPartBands))
        if (auto* band = dynamic_cast<MGL::LabelControl*>(this->GetControl(id))) {
            band->SetBackgroundColour(colour);
            band->Invalidate();
        }
}

template class GroupColouredView<kBareView>;
template class GroupColouredView<kCrossOverMixView>;

} // namespace MV::TAV::COMP
