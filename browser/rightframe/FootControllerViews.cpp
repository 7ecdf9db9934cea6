/*
 * Holds two unowned view pointers and picks between them at each call, so installing or clearing
 * one takes effect at the next lookup.
 */
#include "browser/rightframe/FootControllerViews.h"

namespace MV::TAV::GUI {
namespace {
FootControllerViews* gInstalled = nullptr;
FootControllerViews* gDefault = nullptr;
} // namespace

void InstallFootControllerViews(FootControllerViews* views) {
    gInstalled = views;
}

void SetDefaultFootControllerViews(FootControllerViews* views) {
    gDefault = views;
}

FootControllerViews* GetFootControllerViews() {
    return gInstalled != nullptr ? gInstalled : gDefault;
}

} // namespace MV::TAV::GUI
