#pragma once
// The module's libraries kept up for as long as the object lives, as a host keeps the module open: for the tests
// and benchmarks that build whole racks from the catalogue.

#include "host/catalogue/Catalogue.h"

namespace MV::TEST {

class RunningLibraries {
public:
    RunningLibraries()
        : started(HOST::StartLibraries()) {}
    ~RunningLibraries() {
        if (started) HOST::StopLibraries();
    }
    RunningLibraries(const RunningLibraries&) = delete;
    RunningLibraries& operator=(const RunningLibraries&) = delete;

    bool started;
};

} // namespace MV::TEST
