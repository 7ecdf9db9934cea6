// The generated Turtle against the LV2 specifications: lv2_validate checks the bundle's files with the schemas and
// every installed specification's vocabulary, and must find nothing to say. A class or property the vocabulary does
// not define, a literal of the wrong type or a value outside a property's range is an error of the generator.

#include "tests/host/support/HostTools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(Lv2Schemas, TheBundlesTurtleValidatesWithoutAnErrorOrAWarning) {
    for (const char* tool : {"lv2_validate", "sord_validate"})
        if (!MV::TEST::OnPath(tool))
            GTEST_SKIP() << tool << " is not installed (tools/setup installs lv2-dev and sordi)";
    MV::TEST::ScratchFolder folder("tolvar-turtle");
    const std::string bundle = TOLVAR_BUNDLE_DIR;
    const std::string log = folder.path + "/validate.log";
    const int code =
        MV::TEST::RunShell("lv2_validate " + bundle + "/manifest.ttl " + bundle + "/tolvar.ttl >" + log + " 2>&1");
    std::ifstream in(log);
    const std::string report{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(code, 0) << report;
    EXPECT_NE(report.find("Found 0 errors"), std::string::npos) << report;
    EXPECT_EQ(report.find("arning"), std::string::npos) << report;
    EXPECT_EQ(report.find("rror:"), std::string::npos) << report;
}
