/*
 * Starts and stops the widget library over a module with resources built in memory, and supplies
 * the widgets and helpers its tests use. Each added resource goes into a list, from which the
 * whole resource table is built again and handed to the module. Probe records what reaches it,
 * Codes reduces that to the event codes, and Settle runs a pane's updates until it asks for no
 * more.
 */
#include "MwlTestSupport.h"

#include "driver/mwl/fonts/DriverFonts.h"

#include "uia/picture/Picture.h"

#include "gp/storage/MemoryStorage.h"
#include "gp/system/Version.h"

#include <cstring>

namespace MV::MWL::Support {

MwlLibrary::MwlLibrary() {
    GP::SetDeliverableBuildNumber(kDriverBuildNumber);
    // The module needs its table before InitMWL runs, so that the fonts can be found during the
    // start.
    Rebuild();
    (void)InitMWL(kMWLInterfaceVersion, kMWLBuildNumber);
}

MwlLibrary::~MwlLibrary() {
    // The library ends while the module still has its resources; the module lets go of the table
    // before the members are destroyed.
    ExitMWL();
    module_.ClearInstance();
    GP::SetDeliverableBuildNumber(GP::kPlugInBuildNumber);
}

void MwlLibrary::AddResource(std::string type, std::string name, std::vector<unsigned char> bytes) {
    items_.push_back({std::move(type), std::move(name), std::move(bytes)});
    Rebuild();
}

void MwlLibrary::Rebuild() {
    entries_.assign(GetDriverFontResources().begin(), GetDriverFontResources().end());
    for (const Item& item : items_)
        entries_.push_back({item.type, 0, item.name, {item.bytes.data(), item.bytes.size()}});
    table_ = std::make_unique<GP::ResourceTable>(std::span<const GP::ResourceEntry>(entries_));
    // The assignment above destroyed the former table, so the module is given the new one at once.
    module_.SetInstance(table_.get(), GP::FilePath(u"/nonexistent/driver/tav.so"));
}

Probe::Probe(std::u16string typeName, const char* styleClass)
    : typeName_(std::move(typeName)) {
    SetStyleName(styleClass);
}

void Probe::OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) {
    events.push_back({code, data ? GP::Point{data->x, data->y} : GP::Point{}});
}

void Probe::OnTimer() {
    ++timerCalls;
    // At 0 the timer ends after one call; a positive value starts it again from inside each call.
    if (restartTicks > 0) SetTimer(restartTicks);
}

Caption::Caption(std::u16string text, const char* styleClass)
    : text_(std::move(text)) {
    paintFunction = [this](const Caption& self, PaintContext& context) {
        panel.Draw(self, context);
        panel.DrawCaption(self, text_, context);
    };
    SetStyleName(styleClass);
    SetFlags(WidgetFlag::TakesButton1);
    SetShowsOver(true);
}

std::vector<unsigned char> MakeTga(std::int32_t width, std::int32_t height, std::uint32_t colour) {
    UIA::Picture picture;
    (void)picture.SetSize(width, height);
    picture.Clear(colour);
    // Room for the 18-byte header, 4 bytes per pixel and 64 to spare: 98 bytes for 2 x 2. The
    // buffer is then cut to what was written.
    std::vector<unsigned char> bytes(18 + std::size_t(width) * std::size_t(height) * 4 + 64);
    GP::MemoryStorage storage;
    storage.OpenExternal(GP::StorageMode::Write, bytes.data(), bytes.size());
    GP::Stream stream(&storage);
    bytes.resize(picture.WriteTGA(stream));
    return bytes;
}

std::vector<std::uint32_t> Codes(const Probe& probe) {
    std::vector<std::uint32_t> codes;
    for (const Received& r : probe.events)
        codes.push_back(r.code);
    return codes;
}

void Settle(Pane& pane) {
    // The limit keeps a widget that asks for an update in each pass from hanging the test.
    for (int i = 0; i < 4 && (pane.PeekUpdateBits() & UpdateBit::Update) != 0; ++i) {
        GP::Region region;
        pane.Update(region);
    }
}

UIA::MouseButtonEventData Mouse(std::int32_t x, std::int32_t y, std::int32_t button, std::int32_t action) {
    UIA::MouseButtonEventData m;
    m.x = x;
    m.y = y;
    m.button = button;
    m.action = action;
    return m;
}

} // namespace MV::MWL::Support
