/*
 * Keeps each window as a record in a map and runs the window operations on those records. Creating
 * or attaching hands out a small object that holds a handle and looks its record up on each call,
 * so the system must outlive these objects. Invalidation gathers damage in the record, and the
 * next Pump passes it to the client as a paint. Injected events and destruction from outside reach
 * the same client pointer, which is null for windows made as foreign.
 */
#include "uia/headless/HeadlessWindowSystem.h"

#include "uia/events/Events.h"

namespace MV::UIA {

namespace {

// Holds no record pointer, because DestroyFromOutside can erase the record while this object
// lives. From then on setters do nothing and getters return defaults.
class HeadlessWindow final : public NativeWindow {
public:
    HeadlessWindow(HeadlessWindowSystem& system, NativeHandle handle, bool foreign)
        : system_(system)
        , handle_(handle)
        , foreign_(foreign) {}
    ~HeadlessWindow() override {
        // An attached window belongs to someone else, so its record stays. Erasing a handle that
        // is already gone does nothing.
        if (!foreign_) system_.windows.erase(handle_);
    }
    NativeHandle GetHandle() const override { return handle_; }
    bool IsVisible() const override { return record() && record()->visible; }
    NativeWindowState GetState() const override { return record() ? record()->state : NativeWindowState::Normal; }
    void Show(bool visible) override {
        if (auto* r = record()) r->visible = visible;
    }
    void Raise() override {}
    GP::Rect GetRect() const override { return record() ? record()->rect : GP::Rect{}; }
    void SetRect(const GP::Rect& rect) override {
        auto* r = record();
        if (!r) return;
        const bool resized = r->rect.Width() != rect.Width() || r->rect.Height() != rect.Height();
        r->rect = rect;
        // The new rectangle is stored first, so a client that asks for it while handling the event
        // sees the new size. A pure move, such as (0,0)-(100,50) to (10,10)-(110,60), sends
        // nothing.
        if (resized && r->client) {
            SizeEventData s{0};
            r->client->OnNativeEvent(Event::Sized, &s);
        }
    }
    // Child rectangles are relative to their parent, so the walk adds offsets up to the first
    // window that isn't a child. With a child at (10,20) in a top-level window at (100,200), point
    // (5,5) becomes (15,25), then (115,225).
    GP::Point ClientToScreen(GP::Point p) const override {
        for (NativeHandle h = handle_; h != 0;) {
            const auto* r = system_.Find(h);
            if (!r) break;
            p.x += r->rect.left;
            p.y += r->rect.top;
            h = r->spec.kind == NativeWindowKind::Child ? r->spec.parent : 0;
        }
        return p;
    }
    void SetSizeLimits(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) override {
        if (auto* r = record()) {
            r->minW = minW;
            r->minH = minH;
            r->maxW = maxW;
            r->maxH = maxH;
        }
    }
    void SetTitle(std::u16string_view title) override {
        if (auto* r = record()) r->title = title;
    }
    void Invalidate(const GP::Rect& rect) override {
        if (auto* r = record()) r->damage.AddRect(rect);
    }
    void Present(const Picture&, const GP::Rect&) override {
        if (auto* r = record()) ++r->presents;
    }
    void SetCursor(CursorShape shape) override {
        if (auto* r = record()) r->cursor = shape;
    }
    void CaptureMouse() override {
        if (auto* r = record()) r->captured = true;
    }
    void ReleaseMouse() override {
        if (auto* r = record()) r->captured = false;
    }
    void SetFocus() override {}

private:
    HeadlessWindowSystem::Record* record() const { return system_.Find(handle_); }
    HeadlessWindowSystem& system_;
    NativeHandle handle_;
    bool foreign_;
};

} // namespace

std::unique_ptr<NativeWindow> HeadlessWindowSystem::CreateNativeWindow(const NativeWindowSpec& spec,
                                                                       NativeWindowClient& client) {
    // Checked before a handle is taken, so a refused child uses up no number and leaves no record.
    if (spec.kind == NativeWindowKind::Child && Find(spec.parent) == nullptr) return nullptr;
    const NativeHandle h = nextHandle++;
    Record& r = windows[h];
    r.spec = spec;
    r.client = &client;
    r.rect = spec.rect;
    r.visible = spec.visible;
    r.title = spec.title;
    // Damage is in client coordinates, hence the origin at 0,0. Marking the whole area makes the
    // first Pump paint the new window.
    r.damage.AddRect(GP::Rect{0, 0, spec.rect.Width(), spec.rect.Height()});
    return std::make_unique<HeadlessWindow>(*this, h, false);
}

std::unique_ptr<NativeWindow> HeadlessWindowSystem::AttachForeignWindow(NativeHandle handle) {
    if (Find(handle) == nullptr) return nullptr;
    return std::make_unique<HeadlessWindow>(*this, handle, true);
}

NativeHandle HeadlessWindowSystem::MakeForeignWindow(const GP::Rect& rect) {
    const NativeHandle h = nextHandle++;
    Record& r = windows[h];
    r.spec.kind = NativeWindowKind::TopLevel;
    r.rect = rect;
    return h;
}

void HeadlessWindowSystem::DestroyFromOutside(NativeHandle window) {
    // Children first, as the window system destroys them.
    std::vector<NativeHandle> children;
    for (auto& [h, r] : windows)
        if (r.spec.kind == NativeWindowKind::Child && r.spec.parent == window) children.push_back(h);
    // Each recursive call erases from the map, which is why the handles were collected before this
    // loop. The window itself is looked up afterwards, since a child's callback may already have
    // removed it.
    for (NativeHandle c : children)
        DestroyFromOutside(c);
    auto it = windows.find(window);
    if (it == windows.end()) return;
    NativeWindowClient* client = it->second.client;
    // The record goes before the client is told, so a client that deletes its window object in the
    // callback finds nothing left to erase.
    windows.erase(it);
    if (client) client->OnNativeDestroyed();
}

HeadlessWindowSystem::Record* HeadlessWindowSystem::Find(NativeHandle window) {
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

void HeadlessWindowSystem::Pump() {
    // Iterates over a copy, since a callback may add to or clear the list while it runs.
    auto callbacks = onPump;
    for (auto& f : callbacks)
        f();
    std::vector<NativeHandle> dirty;
    for (auto& [h, r] : windows)
        if (!r.damage.IsEmpty() && r.client) dirty.push_back(h);
    // Painting one window can destroy another, so handles are kept and looked up again instead of
    // holding record pointers. Hidden windows are painted too.
    for (NativeHandle h : dirty) {
        Record* r = Find(h);
        if (!r) continue;
        GP::Region damage;
        damage.TakeFrom(r->damage);
        r->client->OnNativePaint(damage);
    }
}

void HeadlessWindowSystem::Wait(int) {}

bool HeadlessWindowSystem::GetClipboard(std::string_view type, std::vector<std::uint8_t>& out) {
    // The first item of the type wins; without a match the output is left as it was.
    for (const ClipboardItem& i : clipboard)
        if (i.type == type) {
            out = i.bytes;
            return true;
        }
    return false;
}

NativeWindowClient* HeadlessWindowSystem::FindClientAt(GP::Point screen, NativeHandle ignore) {
    NativeWindowClient* found = nullptr;
    for (auto& [h, r] : windows) {
        if (!r.client || !r.visible || h == ignore) continue;
        // Built as foreign so that its destructor leaves the record in the map being iterated. As
        // handles grow with creation, a child 2 inside window 1 is visited later and replaces it
        // as the result.
        HeadlessWindow probe(*this, h, true);
        const GP::Point origin = probe.ClientToScreen({0, 0});
        const GP::Rect s{origin.x, origin.y, origin.x + r.rect.Width(), origin.y + r.rect.Height()};
        // Later (deeper, newer) windows win.
        if (s.ContainsPoint(screen)) found = r.client;
    }
    return found;
}

// False can mean an unknown window, one without a client, or an event the client didn't handle.
// The record isn't touched after the call, so the handler may destroy the window.
bool HeadlessWindowSystem::Send(NativeHandle window, std::uint32_t code, void* data) {
    Record* r = Find(window);
    return r && r->client && r->client->OnNativeEvent(code, data);
}

} // namespace MV::UIA
