#pragma once
// A fixture whose suite runs with the XML runtime started: racks and components write and read their state as XML
// documents. The runtime is reference-counted, so suites of one executable may start and end it in any order.

#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace MV::TEST {

class XmlLibrarySuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    }
    static void TearDownTestSuite() { GP::ExitXmlLibrary(); }
};

} // namespace MV::TEST
