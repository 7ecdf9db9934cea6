// Starts the XML library and the file types once for every test of the preset library.

#include "gp/filetypes/FileTypes.h"
#include "gp/xml/XmlDocument.h"
#include "presets/components/LocalPresetsDB.h"
#include "presets/sound/SoundFile.h"

#include <gtest/gtest.h>

namespace {

// The steps of SetUp build on one another, and a failed ASSERT leaves it at once, so file types
// are registered only once the XML library and the standard types are up.
class PresetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(MV::GP::InitXmlLibrary(MV::GP::kXmlLibraryVersion, kXmlBuild));
        ASSERT_TRUE(MV::GP::InitStandardFileTypes());
        const MV::GP::FileTypeBatch batch = MV::GP::BeginFileTypeBatch();
        ASSERT_NE(MV::SND::RegisterSoundFileType(), nullptr);
        ASSERT_NE(MV::TAV::DB::RegisterLocalPresetsFileType(), nullptr);
        (void)MV::GP::EndFileTypeBatch(batch);
    }
    void TearDown() override { MV::GP::ExitXmlLibrary(); }

private:
    static constexpr std::uint32_t kXmlBuild = 0x70001;
};

// Initialising this constant is what registers the environment ahead of the run. Googletest then
// owns the object and deletes it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PresetsEnvironment);

} // namespace
