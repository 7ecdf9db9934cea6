#include "browser/rightframe/FootControllerViews.h"

namespace MV::TAV::GUI {
namespace {
FootControllerViews* gViews = nullptr;
}

void InstallFootControllerViews(FootControllerViews* views) {
    gViews = views;
}

FootControllerViews* GetFootControllerViews() {
    return gViews;
}

} // namespace MV::TAV::GUI
