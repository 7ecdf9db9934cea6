// The XML runtime for every test of this executable: components write and read their state as XML documents.

#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

class XmlEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(
            MV::GP::InitXmlLibrary(MV::GP::kXmlLibraryVersion, MV::GP::kBuildSeries | MV::GP::kPlugInBuildNumber));
    }
    void TearDown() override { MV::GP::ExitXmlLibrary(); }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

} // namespace
