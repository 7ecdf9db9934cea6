// The built command run as a user runs it: the same bytes for any block size, and errors that exit non-zero.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int RunCommand(const std::string& arguments) {
    const std::string line = std::string(TOLVAR_COMMAND) + " " + arguments + " 2>/dev/null";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(Command, RendersTheSameBytesForAnyBlockAndFailsLoudly) {
    char pattern[] = "/tmp/tolvar-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string d = pattern;
    ASSERT_EQ(RunCommand("phrase " + d + "/in.wav"), 0);
    const std::string rack = "--add Demon --set 'Demon/Gain=0.7' --set 'Demon/Scoop=1' ";
    ASSERT_EQ(RunCommand("render " + rack + "--save " + d + "/s.vsd " + d + "/in.wav " + d + "/a.wav"), 0);
    ASSERT_EQ(RunCommand("render " + rack + "--block 37 " + d + "/in.wav " + d + "/b.wav"), 0);
    ASSERT_EQ(RunCommand("render --sound " + d + "/s.vsd --block 8192 " + d + "/in.wav " + d + "/c.wav"), 0);
    const std::string a = Bytes(d + "/a.wav");
    EXPECT_EQ(a.size(), Bytes(d + "/in.wav").size()); // stereo float in, stereo float out, the same length
    EXPECT_NE(a, Bytes(d + "/in.wav"));
    EXPECT_EQ(a, Bytes(d + "/b.wav"));
    EXPECT_EQ(a, Bytes(d + "/c.wav"));

    EXPECT_NE(RunCommand("render --add Nothing " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render --set 'Demon/Gain=2' --add Demon " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render " + d + "/missing.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render --block 0 " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("render --tempo 0 " + d + "/in.wav " + d + "/x.wav"), 0);
    EXPECT_NE(RunCommand("list Nothing"), 0);
    EXPECT_FALSE(std::filesystem::exists(d + "/x.wav"));
    std::filesystem::remove_all(d);
}
