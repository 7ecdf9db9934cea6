#pragma once
// The embedded form of a list: as large as the list's viewport, its controls placed in content coordinates and
// moved with the list's scroll offset. The cell editors and the cell controls sit on it.

#include "mgl/src/Forms/Form.h"

namespace MV::MGL::DETAIL {

class ListControlBase;

class OriginForm : public Form {
public:
    explicit OriginForm(ListControlBase& list)
        : list_(list) {}

    [[nodiscard]] Size GetSize() const override;
    void SetSize(Size size) override;
    void SetViewSize(Size size) override;
    void SetDefaultSize(Size size) override;
    bool GetUpdateRegion(GP::Region& out) override;
    bool GetOpaqueRegion(GP::Region& out) override;
    bool Draw(UIA::Picture& picture, const GP::Region& region) override;
    void PointToScreen(GP::Point& point) override;
    void PointToWindow(GP::Point& point) override;
    void RectToScreen(GP::Rect& rect) override;
    void RectToWindow(GP::Rect& rect) override;
    Control* FindParameterControlAt(std::int32_t x, std::int32_t y, std::int32_t& index) override;
    bool HandleEvent(std::uint32_t code, void* data) override;

private:
    void Shift(GP::Point& point) const;
    bool Unshifted(std::uint32_t code, void* data);

    ListControlBase& list_;
};

} // namespace MV::MGL::DETAIL
