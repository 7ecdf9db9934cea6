// A new instance plays for every setting of the first-generation foot controller's input: with the controller's
// tone on one input (settings 0 and 1) the guitar on the other reaches both outputs, as it does without one (2).

#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/settings/Registry.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/OfflineRender.h"
#include "rack/database/Database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace MV;

namespace {

double Rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float s : x)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / std::max<std::size_t>(x.size(), 1));
}

TEST(InputSourceRender, EveryControllerSettingLetsTheGuitarThrough) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("tolvar-stompel1-render-" + std::to_string(::getpid()));
    GP::SettingsLocations locations;
    locations.userFolder = folder.string();
    ASSERT_TRUE(GP::InitRegistry("Tolvar Test", locations));
    auto guitar = DSP::MakeGuitarPhrase({.sampleRate = 48000.0f});
    guitar.resize(24000);
    const std::vector<float> quiet(guitar.size(), 0.0f);
    const double in = Rms(guitar);
    ASSERT_GT(in, 0.01);

    // Setting 0: the tone comes in on the left input, the guitar on the right; 1 and 2: the guitar on the left.
    for (int setting : {0, 1, 2}) {
        ASSERT_TRUE(GP::WriteRegistryInt32(TAV::DB::kInputSourceSetting, setting));
        TAV::AUDIO::TolvarAudioClassTV instrument;
        instrument.SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue()));
        ASSERT_TRUE(instrument.Initialize(nullptr, {2, 2}));
        instrument.SetSampleRate(48000.0);
        instrument.SetLoad(100.0f);
        const std::vector<std::vector<float>> input =
            setting == 0 ? std::vector{quiet, guitar} : std::vector{guitar, quiet};
        std::vector<std::vector<float>> out;
        std::u16string error;
        ASSERT_TRUE(HOST::RenderOffline(instrument, input, 48000.0, {}, out, error));
        ASSERT_EQ(out.size(), 2u);
        EXPECT_GT(Rms(out[0]), 0.01 * in) << "setting " << setting << ": the left output is silent";
        EXPECT_GT(Rms(out[1]), 0.01 * in) << "setting " << setting << ": the right output is silent";
    }
    EXPECT_TRUE(GP::ExitRegistry());
    std::filesystem::remove_all(folder);
}

} // namespace
