#pragma once
// A data-bound row list: the owner says how many rows there are, how to set up a new row widget and how to bind a
// row widget to a row, and the list binds widgets of type T to the rows in view. Outside all-rows mode it is
// virtual: only the rows that fill the view have widgets, and the same widgets are bound to other rows as the
// list scrolls, so a repaint costs what the visible rows cost whatever the length of the list. In all-rows mode
// every row has a widget and scrolling moves the rows container's content offset. Row widgets are made on demand
// and never deleted by the layout; those not needed are hidden.
//
// T names itself with a static kTypeName.

#include "driver/mwl/controls/VectorBase.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace MV::MWL {

template <class T>
class Vector : public VectorBase {
public:
    ~Vector() override {
        updateRow = nullptr;
        createRow = nullptr;
        rowCount = nullptr;
    }

    [[nodiscard]] std::u16string_view StyleName() const override { return TypeName(); }

    bool OnKey(std::uint32_t code, void* data) override { return HasFunctions() && VectorBase::OnKey(code, data); }

    void Layout() override {
        rowsAreFocusScopes_ = false;
        rowsInUse_ = 0;
        if (!HasFunctions()) {
            Bar::Layout();
            return;
        }
        const std::int32_t n = static_cast<std::int32_t>(std::min<std::size_t>(rowCount(), kMaxRows));
        if (n == 0 && !fillPastEnd_) {
            for (Widget* row : rows_->GetChildren())
                row->SetShown(false);
            scrollbar_->SetRange(0, 0);
            Bar::Layout();
            return;
        }
        bool restore = IsInFocusChain();
        // Each pass ends when the range and the pending item leave the value where it is; a changed value needs
        // one more. The value only moves toward the pending item or into the range, so a few passes settle it.
        for (int pass = 0; pass < kMaxBindingPasses && !BindRows(n, restore); ++pass) {
        }
        Bar::Layout();
        if (allRows_) BringValueRowToTop();
    }

    std::function<std::size_t()> rowCount;
    std::function<void(T&)> createRow;
    std::function<void(T&, std::size_t)> updateRow;

private:
    // Beyond this a count is taken as this (the scroll model is 32-bit).
    static constexpr std::size_t kMaxRows = 0x7FFFFFFF;
    static constexpr int kMaxBindingPasses = 8;

    [[nodiscard]] bool HasFunctions() const { return rowCount && createRow && updateRow; }

    static const std::u16string& TypeName() {
        static const std::u16string name = u"Vector<" + std::u16string(T::kTypeName) + u">";
        return name;
    }
    static std::u16string RowName(std::int32_t number) {
        std::string type;
        for (char16_t c : T::kTypeName)
            type += static_cast<char>(c);
        char text[96];
        std::snprintf(text, sizeof text, "generic_%s_%d", type.c_str(), number);
        return std::u16string(text, text + std::char_traits<char>::length(text));
    }

    [[nodiscard]] std::int32_t Along(const Widget& w, bool x) const { return x ? w.GetWidth() : w.GetHeight(); }

    // One binding pass; true when done.
    bool BindRows(std::int32_t n, bool& restore) {
        std::int32_t used = 0;
        const std::int32_t existing = rows_->GetChildCount();
        bool focusScopes = false;
        const std::int32_t spacing = rows_->GetSpacing();
        const bool x = RowsAlongX();
        const GP::Rect& m = GetMargins();
        const GP::Rect& rm = rows_->GetMargins();
        const GP::Rect& ro = rows_->GetOuterMargins();
        const std::int32_t avail = x ? GetWidth() - m.left - m.right - ro.left - ro.right - rm.left - rm.right
                                     : GetHeight() - m.top - m.bottom - ro.top - ro.bottom - rm.top - rm.bottom;
        std::int32_t sum = 0;
        std::int32_t largest = 0;
        std::int32_t fit = 0;
        const std::int32_t value = scrollbar_->GetValue();
        for (std::int32_t i = allRows_ ? 0 : value;; ++i) {
            const bool pastEnd = i >= n;
            const bool full = sum >= avail;
            if (!fillPastEnd_ && pastEnd) break;
            if (!allRows_ && full) break;
            if (fillPastEnd_ && allRows_ && pastEnd && full) break;
            T* row = nullptr;
            if (used < existing) {
                row = static_cast<T*>(rows_->GetChild(used));
            } else {
                row = new T();
                createRow(*row);
                rows_->AddChild(row, RowName(used));
            }
            row->SetEnabled(i < n);
            if (pastEnd) {
                row->ReleaseFocus();
                restore = false;
            }
            row->SetShown(true);
            updateRow(*row, static_cast<std::size_t>(i));
            ++used;
            focusScopes |= row->HasFlag(WidgetFlag::FocusScope);
            if (restore && i == current_) row->TakeFocus();
            const std::int32_t sumBefore = sum;
            if (i >= value && sum < avail) {
                const GP::Rect& om = row->GetOuterMargins();
                const std::int32_t length = Along(*row, x) + (x ? om.left + om.right : om.top + om.bottom);
                largest = std::max(largest, length);
                sum += length + spacing;
                ++fit;
            }
            // Filling past the end with rows that add no length (or less) would never fill the view.
            if (pastEnd && sum <= sumBefore) break;
        }
        for (std::int32_t k = used; k < existing; ++k)
            rows_->GetChild(k)->SetShown(false);
        const std::int32_t rest = avail - sum + spacing;
        if (rest >= 0 && largest > 0 && largest + spacing > 0)
            fit += rest / (largest + spacing);
        else if (rest < 0 && fit > 0)
            fit -= 1;
        const std::int32_t old = scrollbar_->GetValue();
        scrollbar_->SetRange(n, fit);
        bool done = scrollbar_->GetValue() == old;
        if (pendingIndex_ >= 0) {
            const std::int32_t v = scrollbar_->GetValue();
            const std::int32_t g = scrollbar_->GetPage();
            done = true;
            if (pendingIndex_ < v) {
                scrollbar_->SetValue(pendingIndex_, true);
                done = false;
            } else if (pendingIndex_ >= v + g) {
                scrollbar_->SetValue(pendingIndex_ - g + 1, true);
                done = false;
            }
        }
        pendingIndex_ = -1;
        rowsAreFocusScopes_ = focusScopes;
        rowsInUse_ = used;
        return done;
    }

    void BringValueRowToTop() {
        const Widget* row = rows_->GetChild(scrollbar_->GetValue());
        if (row == nullptr) return;
        const GP::Point offset = rows_->GetScrollOffset();
        if (RowsAlongX())
            rows_->SetScrollOffset(-row->GetPosition().x, offset.y);
        else
            rows_->SetScrollOffset(offset.x, -row->GetPosition().y);
    }
};

} // namespace MV::MWL
