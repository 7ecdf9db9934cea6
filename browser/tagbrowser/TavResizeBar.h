#pragma once
// The bar between the sound library page's top and bottom areas: the editor's resize bar under the page's own
// class name, so that its form names it. A left-button drag moves the split; the page lays its panels out again.

#include "gui/controls/faders/TavResizeBar2.h"

#include <cstdint>

namespace MV::TAV::GUI {

class TavResizeBar final : public TavResizeBar2 {
public:
    static constexpr const char* kClassName = "TavResizeBar";
    static constexpr std::int32_t kFormId = 87;
};

} // namespace MV::TAV::GUI
