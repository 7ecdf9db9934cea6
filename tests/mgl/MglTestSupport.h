#pragma once
// Shared fixtures of the widget library's tests: form bytes built field by field from the format, a resource
// manager over them, a probe control that records what reaches it, and a frame on a headless child window.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Forms/Frame.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/app/AppModule.h"
#include "uia/app/Application.h"
#include "uia/app/UiLoop.h"
#include "uia/events/Events.h"
#include "uia/headless/HeadlessWindowSystem.h"
#include "uia/windows/DeviceContext.h"
#include "uia/windows/HostWindows.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace MV::MGL::TEST {

// Little-endian bytes, written field by field as the format describes them.
struct Bytes {
    std::vector<unsigned char> data;
    Bytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes& u8(std::uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& str(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
};

// A picture resource: the pixels the painter gives each (x, y), stored as a 32-bit TGA file.
Bytes PictureBytes(std::int32_t width, std::int32_t height,
                   const std::function<std::uint32_t(std::int32_t, std::int32_t)>& pixel);
// The bytes of a system TrueType face ("DejaVu Sans"); empty when it is not installed.
Bytes SystemFontBytes();
// An "FNT" record, version 2: a TrueType font over a "TTFd" resource, or a picture font over a glyph picture.
Bytes TrueTypeFontRecord(std::int32_t dataId, std::int32_t pixelSize, std::uint32_t textColour,
                         std::uint32_t highlightText = 0, std::uint32_t highlightBackground = 0xFFFFFFFF);
Bytes PictureFontRecord(std::int32_t glyphPicture, std::uint32_t highlightBackground = 0xFFFFFFFF);
// A glyph picture of 256 proportional glyphs: glyph c is width(c) pixels wide, filled with the colour of `colour`.
Bytes ProportionalGlyphs(std::int32_t height, const std::function<std::int32_t(int)>& width,
                         std::uint32_t colour = 0xFF202020);

// A version 6 form header: colour background, size, not limited, hint, control count.
Bytes FormHeader(std::uint32_t colour, std::int32_t w, std::int32_t h, std::uint32_t controls,
                 std::string_view hint = "");
// A control frame with a version 7 common record and nothing after it.
Bytes ControlFrame(std::int32_t id, std::string_view cls, std::string_view custom, GP::Rect bounds, bool transparent,
                   std::uint32_t resize, std::uint32_t layer, std::string_view hint = "");

// Resources the tests make up, served by number and type.
class TestResources : public ResourceManager {
public:
    void Add(std::int32_t id, std::string type, Bytes bytes);
    std::unique_ptr<GP::Stream> OpenResource(std::int32_t id, std::string_view type) override;
    std::int32_t MapControlId(std::int32_t frmId, std::int32_t id) override {
        (void)frmId;
        return id == dropId ? 0 : id;
    }
    std::int32_t dropId = -12345;

private:
    struct Item {
        std::int32_t id;
        std::string type;
        std::vector<unsigned char> bytes;
    };
    std::deque<Item> items_;
    std::vector<GP::ResourceEntry> entries_;
    std::unique_ptr<GP::ResourceTable> table_;
};

// A control that fills its bounds with a colour and records the events and timer ticks that reach it.
class Probe : public Control {
public:
    static constexpr const char* kClassName = "Probe";
    bool HandleEvent(std::uint32_t code, void* data) override;
    void Paint(UIA::Picture& picture) override {
        ++paints;
        if (colour != 0) picture.FillRectangle(GetBounds(), colour);
    }
    int paints = 0;
    std::vector<std::uint32_t> codes;
    std::vector<GP::Point> points;
    std::uint32_t colour = 0;
    bool takeAll = false;
    // Run once when the next event of that code arrives.
    std::uint32_t actOn = 0;
    std::function<void()> action;
};

struct ListenerLog : ControlListener {
    bool OnControlEvent(std::int32_t id, std::uint32_t code, void* data) override {
        (void)data;
        events.push_back({id, code});
        return answer;
    }
    std::vector<std::pair<std::int32_t, std::uint32_t>> events;
    bool answer = false;
};

// Makes a probe (opaque, colour) and adds it to the form.
Probe* AddProbe(Form& form, std::int32_t id, GP::Rect bounds, std::uint32_t layer, std::uint32_t colour = 0);

// The library started with its classes and the test classes registered; stopped at the end.
struct LibraryScope {
    LibraryScope();
    ~LibraryScope();
};

class TestModule final : public UIA::AppModule {
public:
    int Init() override { return 1; }
    void Exit(int) override {}
};

// A frame on a headless child window: shows the form manager's back buffer and feeds it the window's events.
class HeadlessFrame : public UIA::ChildWindow, public Frame {
public:
    HeadlessFrame()
        : Frame(nullptr, nullptr, true) {}
    UIA::WindowBase* GetWindow() override { return this; }
    UIA::EventTarget* GetEventTarget() override { return this; }
    bool IsClosed() const override { return GetPlatformWindow() == nullptr || forceClosed; }
    void TakeKeyboardFocus() override { SetFocus(); }
    void ReleaseKeyboardFocus() override {}
    void CaptureMouse() override { UIA::ChildWindow::CaptureMouse(); }
    bool ReleaseMouse() override { return UIA::ChildWindow::ReleaseMouse(); }
    void GetClientSize(Size& size) override;
    void SetClientSize(const Size& size) override { SetSize({size.width, size.height}, true); }
    void ClientToScreen(GP::Point& point) override { UIA::ChildWindow::ClientToScreen(point); }
    void InvalidateAll() override { Invalidate(); }
    void InvalidateRect(const GP::Rect& rect) override { UIA::ChildWindow::InvalidateRect(rect); }
    void SetCursor(UIA::CursorShape cursor) override { UIA::ChildWindow::SetCursor(cursor); }
    void ResetCursor() override { UIA::ChildWindow::ResetCursor(); }
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool forceClosed = false;
};

struct HeadlessFixture {
    HeadlessFixture();
    ~HeadlessFixture();
    // Sends an event to the frame's window as the window system would, then lets the window paint.
    bool Send(std::uint32_t code, void* data);
    bool Click(std::int32_t x, std::int32_t y, std::int32_t action = UIA::ButtonAction::Pressed);
    bool Move(std::int32_t x, std::int32_t y);
    void Tick();
    [[nodiscard]] std::uint32_t ScreenPixel(std::int32_t x, std::int32_t y) const;

    TestModule module;
    UIA::HeadlessWindowSystem* ws = nullptr;
    UIA::NativeHandle host = 0;
    UIA::AttachedWindow attached;
    HeadlessFrame frame;
    FormManager& manager;
};

} // namespace MV::MGL::TEST
