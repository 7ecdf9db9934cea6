/*
 * Builds the resource bytes MGL tests load, and runs a frame on a headless window system so that
 * tests can send events and read pixels. The record builders append fields in file order, and
 * TestResources serves the finished bytes by id and type. HeadlessFixture sends events through the
 * window system to the frame, which handles painting itself and passes the rest to its form
 * manager. Probe controls in a form log the codes that reach them.
 */
#include "tests/mgl/MglTestSupport.h"

#include "uia/platform/WindowSystem.h"
#include "uia/windows/WindowImpl.h"

#include "uia/fonts/Font.h"
#include "uia/picture/Picture.h"

#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace MV::MGL::TEST {

Bytes PictureBytes(std::int32_t width, std::int32_t height,
                   const std::function<std::uint32_t(std::int32_t, std::int32_t)>& pixel) {
    UIA::Picture picture;
    EXPECT_TRUE(picture.SetSize(width, height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            picture.GetRow(y)[x] = pixel(x, y);
    GP::MemoryStream out;
    EXPECT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    const std::size_t size = picture.WriteTGA(out);
    Bytes b;
    // The vector needs its full size before Read fills it through data(). The rewind is needed
    // because writing left the stream at its end.
    b.data.resize(size);
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    EXPECT_EQ(out.Read(b.data.data(), size), size);
    return b;
}

// Returns the whole font file, or empty Bytes where the font is not found, which a caller has to
// check before using the result.
Bytes SystemFontBytes() {
    const std::string path = UIA::FindSystemFontFile(u"DejaVu Sans", 0);
    Bytes b;
    if (path.empty()) return b;
    std::ifstream in(path, std::ios::binary);
    b.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return b;
}

Bytes TrueTypeFontRecord(std::int32_t dataId, std::int32_t pixelSize, std::uint32_t textColour,
                         std::uint32_t highlightText, std::uint32_t highlightBackground) {
    Bytes b;
    // These ten fields are laid out as in PictureFontRecord, with 0 where that one has its picture
    // id. The four TrueType values follow them.
    b.u32(2).u32(2).u32(1).u32(0).u32(1).u32(0).u32(1).u32(0).u32(highlightBackground).u32(0xFF000000);
    b.i32(dataId).i32(pixelSize).u32(textColour).u32(highlightText);
    return b;
}

Bytes PictureFontRecord(std::int32_t glyphPicture, std::uint32_t highlightBackground) {
    Bytes b;
    b.u32(2).u32(0).u32(1).i32(glyphPicture).u32(1).u32(0).u32(1).u32(0).u32(highlightBackground).u32(0xFF000000);
    return b;
}

// Lays all 256 glyphs side by side in one picture. Each starts where the widths before it add up
// to: with a width of 5 throughout, at 0, 5, 10 and so on. A width of 0 would give a character the
// same start as the next one.
Bytes ProportionalGlyphs(std::int32_t height, const std::function<std::int32_t(int)>& width, std::uint32_t colour) {
    std::vector<std::int32_t> starts;
    std::int32_t x = 0;
    for (int c = 0; c < 256; ++c) {
        starts.push_back(x);
        x += width(c);
    }
    return PictureBytes(x, height, [&](std::int32_t px, std::int32_t py) -> std::uint32_t {
        // Row 0 carries only the markers, one at each glyph's first column, so the glyphs
        // themselves begin at row 1.
        if (py == 0) return std::find(starts.begin(), starts.end(), px) != starts.end() ? 0xFFFF00FFu : 0u;
        return colour;
    });
}

Bytes FormHeader(std::uint32_t colour, std::int32_t w, std::int32_t h, std::uint32_t controls, std::string_view hint) {
    Bytes b;
    b.u32(6).u32(1).u32(1).u32(colour).u32(1).u32(0).i32(w).i32(h).u8(0).str(hint).u32(controls);
    return b;
}

Bytes ControlFrame(std::int32_t id, std::string_view cls, std::string_view custom, GP::Rect r, bool transparent,
                   std::uint32_t resize, std::uint32_t layer, std::string_view hint) {
    Bytes b;
    b.u32(1).i32(id).str(cls).str(custom);
    // The rectangle goes out as its four edges, not as position and size: {10, 20, 110, 50} is
    // written as it stands. The transparent flag takes one byte, unlike its four-byte neighbours.
    b.u32(7).i32(r.left).i32(r.top).i32(r.right).i32(r.bottom).u8(transparent ? 1 : 0).u32(resize).u32(layer).str(hint);
    return b;
}

void TestResources::Add(std::int32_t id, std::string type, Bytes bytes) {
    items_.push_back({id, std::move(type), std::move(bytes.data)});
    // Entries refer to memory held by the items, and push_back may move those, so the entries are
    // all rebuilt. The table spans entries_ and is therefore replaced as well.
    entries_.clear();
    for (const Item& item : items_)
        entries_.push_back({item.type, item.id, {}, {item.bytes.data(), item.bytes.size()}});
    table_ = std::make_unique<GP::ResourceTable>(std::span<const GP::ResourceEntry>(entries_));
}

// Gives null before the first Add, and when no resource has both this id and this type.
std::unique_ptr<GP::Stream> TestResources::OpenResource(std::int32_t id, std::string_view type) {
    if (!table_) return nullptr;
    auto stream = std::make_unique<GP::ResourceStream>();
    if (!stream->OpenById(*table_, id, type)) return nullptr;
    return stream;
}

bool Probe::HandleEvent(std::uint32_t code, void* data) {
    // The base class goes first, so codes raised from inside it are logged ahead of this one.
    const bool base = Control::HandleEvent(code, data);
    codes.push_back(code);
    // `data` is untyped and the cast unchecked, so it is read as mouse data only for codes 1000 to
    // 1099.
    if (code >= 1000 && code < 1100 && data != nullptr) {
        const auto* m = static_cast<const UIA::MouseEventData*>(data);
        points.push_back({m->x, m->y});
    }
    if (actOn == code && action) {
        // Moved out and cleared before it runs, so it runs once even if it triggers the same code
        // again, and it may set a new action for later.
        auto run = std::move(action);
        action = nullptr;
        run();
    }
    return base || takeAll;
}

Probe* AddProbe(Form& form, std::int32_t id, GP::Rect bounds, std::uint32_t layer, std::uint32_t colour) {
    auto* probe = new Probe();
    probe->SetId(id);
    probe->SetBounds(bounds);
    probe->SetLayer(layer);
    probe->colour = colour;
    // Colour 0 stands for a see-through probe; any other value makes it opaque.
    probe->SetTransparent(colour == 0);
    form.AddControl(probe);
    return probe;
}

LibraryScope::LibraryScope() {
    EXPECT_TRUE(InitMGL(kMGLVersion, kMGLBuild));
    RegisterControlClass(Probe::kClassName, &MakeControl<Probe>);
}

LibraryScope::~LibraryScope() {
    ExitMGL();
}

void HeadlessFrame::GetClientSize(Size& size) {
    const UIA::Size s = GetSize(true);
    size = {s.width, s.height};
}

bool HeadlessFrame::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Paint) {
        // The window copies what the form manager drew; nothing paints meanwhile.
        auto* dc = static_cast<UIA::DeviceContext*>(data);
        FormManager* m = GetFormManager();
        m->RaisePaintSuppression();
        const GP::Rect r = dc->GetPaintRect();
        // Source and target use the same coordinates, and only the paint rectangle is copied, so
        // the rest of the window keeps its pixels.
        dc->GetTarget()->CopyRectOpaque(r.left, r.top, r.Width(), r.Height(), m->GetBackBuffer(), r.left, r.top);
        m->LowerPaintSuppression();
        m->OnWindowPainted();
        return true;
    }
    return GetFormManager()->ProcessEvent(code, data);
}

// `manager` is initialised from `frame`, so `frame` has to be declared before it in the class.
HeadlessFixture::HeadlessFixture()
    : manager(*frame.GetFormManager()) {
    auto owned = std::make_unique<UIA::HeadlessWindowSystem>();
    // Taken before the move, which leaves `owned` null. The pointer is valid until
    // ReleaseWindowSystem.
    ws = owned.get();
    UIA::InstallWindowSystem(std::move(owned));
    EXPECT_TRUE(module.StartApplication(new UIA::Application()));
    host = ws->MakeForeignWindow({0, 0, 400, 300});
    EXPECT_TRUE(attached.Attach(host));
    UIA::WindowParams p;
    p.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ParentGiven;
    p.rect = {0, 0, 10, 10};
    p.parent = &attached;
    EXPECT_TRUE(frame.Create(p));
}

HeadlessFixture::~HeadlessFixture() {
    // Undoes the constructor backwards: the frame closes before its parent is detached, and the
    // window system goes last because the steps before it still use it.
    frame.Close();
    attached.Detach();
    module.DestroyApplication();
    UIA::ReleaseWindowSystem();
}

bool HeadlessFixture::Send(std::uint32_t code, void* data) {
    const bool taken = ws->Send(frame.GetHandle(), code, data);
    // Lets work that the event queued finish before the test looks at the outcome. The result is
    // that of the event alone.
    UIA::PumpUI();
    return taken;
}

bool HeadlessFixture::Click(std::int32_t x, std::int32_t y, std::int32_t action) {
    UIA::MouseButtonEventData click;
    click.x = x;
    click.y = y;
    click.button = UIA::MouseButtonBit::Left;
    click.action = action;
    return Send(UIA::Event::MouseButton, &click);
}

bool HeadlessFixture::Move(std::int32_t x, std::int32_t y) {
    UIA::MouseEventData move{x, y, 0};
    return Send(UIA::Event::MouseMove, &move);
}

void HeadlessFixture::Tick() {
    UIA::TimerEventData tick{};
    Send(UIA::Event::Timer, &tick);
}

std::uint32_t HeadlessFixture::ScreenPixel(std::int32_t x, std::int32_t y) const {
    // Reads the window's buffer, not the form manager's, so a change shows here only after a Paint
    // event has copied it.
    return frame.GetPlatformWindow()->GetBackBuffer().GetPixel(x, y);
}

} // namespace MV::MGL::TEST
