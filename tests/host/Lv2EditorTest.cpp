// The editor as the bundle's LV2 UI, loaded the way a host loads it: found through lilv, its descriptor taken from
// the plug-in's own binary, embedded in a window of the host's on a private display server, given its instance
// and driven by idle calls while the host renders audio. Opened and closed in turn, and two at once.

#include "host/lv2/PluginKinds.h"
#include "tests/host/support/LilvRig.h"
#include "tests/support/PrivateXvfb.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <dlfcn.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace MV;

namespace {

// A block of 256 frames at 48000 Hz lasts 5333 microseconds, which is the pause the audio thread
// makes between blocks. Whoever changes one of these has to change that number as well.
constexpr double kRate = 48000.0;
constexpr int kFrames = 256;

// The private Xvfb, and our connection to it, through which the test plays the host's parent window; DISPLAY
// points at it, so that the module's editor finds it as it would the host's.
class Display {
public:
    // Made on first use, shared by the tests and closed when the process ends. A null x means
    // there is no display, and reason then says why; the fixture checks this before a test touches
    // a window.
    static Display& Get() {
        static Display connection;
        return connection;
    }
    ::Display* x = nullptr;
    std::string reason;

private:
    Display() {
        const MV::TEST::PrivateXvfb& server = MV::TEST::PrivateXvfb::Get();
        if (server.ok()) x = XOpenDisplay(server.name.c_str());
        if (x == nullptr) reason = server.ok() ? "the display did not open" : server.reason;
    }
    ~Display() {
        if (x != nullptr) XCloseDisplay(x);
    }
};

// Numbers start at 1, and a URI asked for again gets the number it had. The features hold pointers
// into this object, so it must stay in place and outlive the instances made with it; as a member
// of the fixture it does.
struct Urids {
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                         auto& self = *static_cast<Urids*>(h);
                         return self.ids.emplace(uri, static_cast<LV2_URID>(self.ids.size() + 1)).first->second;
                     }};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[2] = {&mapFeature, nullptr};
};

// The plug-in, rendered by a thread of the host's at the pace of a sound card.
class Instance {
public:
    Instance(const LilvPlugin* plugin, const HOST::PluginKind& kind, Urids& urids) {
        instance = lilv_plugin_instantiate(plugin, kRate, urids.features);
        // After a failure nothing is connected and no thread is started. The destructor tests the
        // same pointer, so it does not join a thread that never ran.
        if (instance == nullptr) return;
        // Holds one value per port, at the port's own index. It gets its full size before the loop
        // because the plug-in is given addresses into it, and growing it later would leave those
        // dangling. The slots of audio and event ports go unused.
        controls.assign(static_cast<std::size_t>(HOST::PortCount(kind)), 0.0f);
        for (auto& b : buffers)
            b.assign(kFrames, 0.0f);
        // Buffers 0 and 1 are the inputs, 2 and 3 the outputs, so output channel 1 is connected to
        // buffer 3.
        for (int i = 0; i < HOST::PortCount(kind); ++i) {
            const HOST::PortInfo port = HOST::DescribePort(kind, i);
            const auto index = static_cast<std::uint32_t>(i);
            if (port.role == HOST::PortRole::AudioIn)
                lilv_instance_connect_port(instance, index, buffers[port.channel].data());
            else if (port.role == HOST::PortRole::AudioOut)
                lilv_instance_connect_port(instance, index, buffers[2 + port.channel].data());
            else if (port.role == HOST::PortRole::Events)
                lilv_instance_connect_port(instance, index, &events);
            else
                lilv_instance_connect_port(instance, index, &controls[index]);
            if (port.role == HOST::PortRole::Enabled) controls[index] = 1.0f;
        }
        // A sequence whose size covers just its body header holds no events. The same empty one is
        // offered to each block, so the plug-in gets no notes.
        events.atom.size = sizeof(LV2_Atom_Sequence_Body);
        events.atom.type = urids.map.map(urids.map.handle, LV2_ATOM__Sequence);
        // Activated before the thread starts, since LV2 allows run only between activate and
        // deactivate.
        lilv_instance_activate(instance);
        audio = std::thread([this] {
            float phase = 0.0f;
            while (running) {
                // Writes a sine of about 439 Hz (0.0575 * 48000 / 6.2832) into the first input.
                // The phase carries on from block to block, so there is no click at the seams; the
                // second input stays silent.
                for (float& s : buffers[0]) {
                    s = 0.3f * std::sin(phase);
                    phase += 0.0575f;
                }
                lilv_instance_run(instance, kFrames);
                ++blocks;
                std::this_thread::sleep_for(std::chrono::microseconds(5333));
            }
        });
    }
    ~Instance() {
        if (instance == nullptr) return;
        // The thread must have left run before the instance is deactivated and freed, so the flag
        // and the join come first. The wait is about one block with its pause at the longest.
        running = false;
        audio.join();
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    LilvInstance* instance = nullptr;
    // Counted up by the audio thread and read by the test's thread while it runs, hence atomic.
    std::atomic<std::uint64_t> blocks{0};

private:
    std::vector<float> controls;
    std::vector<float> buffers[4];
    LV2_Atom_Sequence events{};
    std::atomic<bool> running{true};
    std::thread audio;
};

// One open UI in a window of the host's, with the host's resize and touch features.
class HostedUi {
public:
    HostedUi(const LV2UI_Descriptor& ui, LilvInstance* instance, const char* pluginUri)
        : descriptor(ui) {
        ::Display* x = Display::Get().x;
        parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 300, 200, 0, 0, 0x202020);
        XMapWindow(x, parent);
        // Xlib buffers requests. This round trip makes sure that the window exists on the server
        // before the editor is told to use it as its parent.
        XSync(x, False);
        // The data pointer carries the window's number itself, not the address of a variable that
        // holds it.
        LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance)};
        LV2_Feature resizeFeature{LV2_UI__resize, &resize};
        LV2_Feature touchFeature{LV2_UI__touch, &touch};
        // These feature structs last until the constructor returns, which covers the instantiate
        // call. The resize and touch structs they point at are members, because the editor may
        // call them for as long as it is open.
        const LV2_Feature* features[] = {&parentFeature, &access, &resizeFeature, &touchFeature, nullptr};
        handle = descriptor.instantiate(&descriptor, pluginUri, TOLVAR_BUNDLE_DIR, &Write, this, &widget, features);
        // After a refusal idle stays null, so a test has to check the handle before it calls Run.
        if (handle != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*>(descriptor.extension_data(LV2_UI__idleInterface));
    }
    ~HostedUi() {
        // The editor goes first. Destroying the parent also destroys its child windows on the
        // server, which would pull the window from under an editor still open.
        if (handle != nullptr) descriptor.cleanup(handle);
        XDestroyWindow(Display::Get().x, parent);
        XSync(Display::Get().x, False);
    }
    // The host's idle calls over that time.
    void Run(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            // Zero means that the editor is still open, and anything else that it has closed. Run
            // therefore suits an editor whose instance is alive; one that should have closed is
            // asked through idle directly.
            EXPECT_EQ(idle->idle(handle), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The editor's window as the server has it.
    [[nodiscard]] XWindowAttributes Widget() const {
        // The widget pointer is again a window number. Asking over the test's own connection gives
        // the size the server holds, apart from the size the editor asked for through resize.
        XWindowAttributes a{};
        XGetWindowAttributes(Display::Get().x, reinterpret_cast<::Window>(widget), &a);
        return a;
    }

    const LV2UI_Descriptor& descriptor;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    ::Window parent = 0;
    int width = 0, height = 0;

private:
    // Port writes from the editor are dropped; no test here depends on them.
    static void Write(LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}
    // Keeps the size asked for, so that a test can compare it with the real window, and gives it
    // to the parent as well. Returning 0 tells the editor that its request was met.
    LV2UI_Resize resize{this, [](LV2UI_Feature_Handle h, int w, int hh) {
                            auto& self = *static_cast<HostedUi*>(h);
                            self.width = w;
                            self.height = hh;
                            XResizeWindow(Display::Get().x, self.parent, static_cast<unsigned>(w),
                                          static_cast<unsigned>(hh));
                            return 0;
                        }};
    LV2UI_Touch touch{this, [](LV2UI_Feature_Handle, std::uint32_t, bool) {}};
};

struct EditorUiFixture : ::testing::Test {
    void SetUp() override {
        if (Display::Get().x == nullptr) GTEST_SKIP() << Display::Get().reason;
        // Kept loaded for the whole run, as a host that never unloads a module does.
        static void* const pinned =
            dlopen((std::string(TOLVAR_BUNDLE_DIR) + "/tolvar.so").c_str(), RTLD_NOW | RTLD_NODELETE);
        ASSERT_NE(pinned, nullptr);
        world = lilv_world_new();
        // The bundle is a directory, and its URI has to end in a slash for the relative names in
        // its description to resolve inside it.
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, (std::string(TOLVAR_BUNDLE_DIR) + "/").c_str());
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, HOST::kPluginKinds[0].uri);
        // The plug-in description belongs to the world, so the pointer is good until TearDown
        // frees the world and must not be freed by itself.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin, nullptr);
        // The host finds the UI in the description and takes its descriptor from the binary it names.
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        LilvNode* editorUri = lilv_new_uri(world, HOST::kEditorUri);
        const LilvUI* ui = lilv_uis_get_by_uri(uis, editorUri);
        ASSERT_NE(ui, nullptr);
        LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
        EXPECT_TRUE(lilv_ui_is_a(ui, x11));
        // ui belongs to the collection uis, so the path of its binary is taken out before the
        // collection is freed below.
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        void* module = dlopen(binary, RTLD_NOW);
        lilv_free(binary);
        lilv_node_free(x11);
        lilv_node_free(editorUri);
        lilv_uis_free(uis);
        ASSERT_NE(module, nullptr);
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, HOST::kEditorUri);
        // LV2 hosts count up from 0 until they get null, so this shows that the module offers a
        // single UI.
        EXPECT_EQ(entry(1), nullptr);
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped for want of a display, and the world was not
        // made then. A test's own instances and editors are gone by this point, as they are locals
        // of its body.
        if (world != nullptr) lilv_world_free(world);
    }
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    Urids urids;
};

TEST_F(EditorUiFixture, OpensInTheHostsWindowAtItsSizeAgainAndAgain) {
    Instance instance(plugin, HOST::kPluginKinds[0], urids);
    ASSERT_NE(instance.instance, nullptr);
    // The editor opens at the medium height its preferences offer on this screen, the same every time.
    int opened = 0;
    // The instance lives through all five rounds while a new window and editor come and go in
    // each, so anything an editor leaves behind in the instance or the module meets the next one.
    for (int round = 0; round < 5; ++round) {
        // Compared after 120 ms of idle calls, in which some twenty blocks fit: the audio has to
        // go on while the editor is open.
        const std::uint64_t before = instance.blocks;
        HostedUi ui(*descriptor, instance.instance, HOST::kPluginKinds[0].uri);
        ASSERT_NE(ui.handle, nullptr) << round;
        ASSERT_NE(ui.idle, nullptr);
        ui.Run(120);
        if (round == 0) opened = ui.height;
        // These sizes are the ones the editor asked for through the resize feature. The checks on
        // the window below show that it really took them.
        EXPECT_EQ(ui.width, 1003);
        EXPECT_EQ(ui.height, opened);
        EXPECT_GE(ui.height, 600);
        const XWindowAttributes a = ui.Widget();
        EXPECT_EQ(a.width, 1003);
        EXPECT_EQ(a.height, opened);
        EXPECT_EQ(a.map_state, IsViewable);
        EXPECT_GT(instance.blocks, before);
    }
}

TEST_F(EditorUiFixture, TwoInstancesShowTheirEditorsAtOnce) {
    Instance first(plugin, HOST::kPluginKinds[0], urids), second(plugin, HOST::kPluginKinds[0], urids);
    // Held by pointers, so that the first editor can be closed while the second stays open.
    auto a = std::make_unique<HostedUi>(*descriptor, first.instance, HOST::kPluginKinds[0].uri);
    auto b = std::make_unique<HostedUi>(*descriptor, second.instance, HOST::kPluginKinds[0].uri);
    ASSERT_NE(a->handle, nullptr);
    ASSERT_NE(b->handle, nullptr);
    a->Run(60);
    b->Run(60);
    EXPECT_NE(a->widget, b->widget);
    a.reset();
    // Closing one editor must not take away anything the other uses, so the second is driven on
    // and has to stay visible.
    b->Run(60);
    EXPECT_EQ(b->Widget().map_state, IsViewable);
    b.reset();
}

TEST_F(EditorUiFixture, AnInstanceCleanedUpBeforeItsEditorClosesTheEditor) {
    // Held by a pointer so that it can go before the editor. As a plain local declared first it
    // would be destroyed last.
    auto instance = std::make_unique<Instance>(plugin, HOST::kPluginKinds[0], urids);
    HostedUi ui(*descriptor, instance->instance, HOST::kPluginKinds[0].uri);
    ASSERT_NE(ui.handle, nullptr);
    ui.Run(40);
    // Stops the audio thread and frees the plug-in while the editor is still open on it.
    instance.reset();
    // The editor has let go: the idle call says so, and the UI still cleans up.
    EXPECT_NE(ui.idle->idle(ui.handle), 0);
}

TEST_F(EditorUiFixture, RefusesAnInstanceItDidNotMake) {
    ::Display* x = Display::Get().x;
    const ::Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 100, 100, 0, 0, 0);
    // A valid address, but of something the plug-in did not make, so a test for null alone would
    // let it through.
    int notAnInstance = 0;
    LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
    LV2_Feature access{LV2_INSTANCE_ACCESS_URI, &notAnInstance};
    const LV2_Feature* withStranger[] = {&parentFeature, &access, nullptr};
    const LV2_Feature* withoutInstance[] = {&parentFeature, nullptr};
    // The two cases are an instance pointer from elsewhere and no instance feature at all. Both
    // must give a null handle, which also means that there is nothing to clean up afterwards.
    for (const LV2_Feature* const* features : {withStranger, withoutInstance}) {
        LV2UI_Widget widget = nullptr;
        EXPECT_EQ(descriptor->instantiate(descriptor, HOST::kPluginKinds[0].uri, TOLVAR_BUNDLE_DIR, nullptr, nullptr,
                                          &widget, features),
                  nullptr);
    }
    XDestroyWindow(x, parent);
}

} // namespace
