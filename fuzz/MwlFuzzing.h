#pragma once
// Start-up shared by the fuzzers of the driver's widget library: the library started as the driver starts it, over
// a module whose resources are the driver's two fonts and whatever the fuzzer serves by name.

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/fonts/DriverFonts.h"
#include "driver/mwl/widgets/Bar.h"

#include "uia/app/AppModule.h"

#include "gp/system/Version.h"

#include <span>
#include <vector>

namespace MV::FUZZ {

class MwlModule final : public UIA::AppModule {
public:
    int Init() override { return 1; }
    void Exit(int) override {}

    // The fonts plus the given named resources; the library is started over them.
    void Start(std::vector<GP::ResourceEntry> named) {
        GP::SetDeliverableBuildNumber(MWL::kDriverBuildNumber);
        entries_.assign(MWL::GetDriverFontResources().begin(), MWL::GetDriverFontResources().end());
        entries_.insert(entries_.end(), named.begin(), named.end());
        table_ = std::make_unique<GP::ResourceTable>(std::span<const GP::ResourceEntry>(entries_));
        SetInstance(table_.get(), GP::FilePath(u"/nonexistent/driver.so"));
        (void)MWL::InitMWL(MWL::kMWLInterfaceVersion, MWL::kMWLBuildNumber);
    }
    void Stop() {
        MWL::ExitMWL();
        ClearInstance();
    }

private:
    std::vector<GP::ResourceEntry> entries_;
    std::unique_ptr<GP::ResourceTable> table_;
};

// A small tree to look rules up for: a column Bar holding a row Bar with a named, classed child.
struct MwlTree {
    MwlTree() {
        root.Init(MWL::BarDirection::TopToBottom, "root");
        auto* row = new MWL::Bar();
        row->Init(MWL::BarDirection::LeftToRight, "row");
        auto* leaf = new MWL::Bar();
        leaf->Init(MWL::BarDirection::RightToLeft, "warn");
        leaf->SetAttribute("kind", u"between_rows");
        row->AddChild(leaf, u"ok");
        root.AddChild(row, u"row");
    }
    MWL::Bar root;
};

} // namespace MV::FUZZ
