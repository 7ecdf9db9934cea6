#pragma once
// The header over the bank list: a drop-down of the bank categories, "All" first. The bank list shows the banks of
// the chosen category, every bank for "All".
//
// Threads: GUI thread only.

#include "mgl/src/Menus/ButtonMenuControl.h"

#include <cstdint>

namespace MV::TAV::GUI {

class BankListHeaderMenu final : public MGL::ButtonMenuControl {
public:
    static constexpr const char* kClassName = "BankListHeaderMenu";

    void SetForm(MGL::Form* form) override;
    // 0 for every category, else the category's number: the entry's index.
    [[nodiscard]] std::int32_t GetCategoryFilter() const { return static_cast<std::int32_t>(GetValue()); }
    void SetCategoryFilter(std::int32_t category);
    void ResetCategoryFilter() { SetCategoryFilter(0); }
};

} // namespace MV::TAV::GUI
