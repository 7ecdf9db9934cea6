/*
 * Builds a small folder tree with links in it, walks it with the directory scanner and checks
 * which paths come back. The fixture starts the file type registry first, because the filters
 * handed to the scanner are registry objects. Walk runs one scan from Begin to Close and turns
 * each path into text relative to the root. The tests compare these texts as sets, since a file
 * system gives no promise about the order of its entries, and look at positions just where the
 * order of the walk matters.
 */
#include "gp/files/DirectoryScanner.h"

#include "gp/filetypes/FileTypes.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace MV::GP;

namespace {

// root/a.wav, root/b.txt, root/s/c.wav, root/s/t/, root/link.wav -> s/c.wav, root/dirlink -> s
class DirectoryScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitStandardFileTypes());
        // mkdtemp writes the random letters over the X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/gp-scan-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/s/t");
        for (const char* file : {"/a.wav", "/b.txt", "/s/c.wav"})
            std::ofstream(root_ + file) << "x";
        // The link targets are absolute, so they hold wherever the scanner opens them from.
        std::filesystem::create_symlink(root_ + "/s/c.wav", root_ + "/link.wav");
        std::filesystem::create_directory_symlink(root_ + "/s", root_ + "/dirlink");
    }
    void TearDown() override {
        // remove_all deletes the links themselves and does not follow them.
        std::filesystem::remove_all(root_);
        ExitFileTypes();
    }

    FilePath Root() const {
        FilePath path;
        path.SetDirectory(Utf8ToWString(root_) + u"/", true);
        return path;
    }

    // Every path returned, relative to the root, in the order of the walk.
    std::vector<std::string> Walk(const FileType* filter, int flags, const FileTypeGroup* group = nullptr) {
        DirectoryScanner scanner;
        // With a group given, the filter argument is not used.
        if (group != nullptr)
            scanner.BeginWithGroup(group, Root(), flags);
        else
            scanner.Begin(filter, Root(), flags);
        std::vector<std::string> found;
        FilePath path;
        while (scanner.Next(path)) {
            // Drops the root and the slash behind it: with the root "/tmp/gp-scan-ab12cd", 19
            // characters long, substr(20) leaves "s/c.wav". Directories keep their closing slash,
            // which tells them from files in the expected sets.
            std::string text = WStringToUtf8(path.GetFullPath()).substr(root_.size() + 1);
            if (path.GetLink() != nullptr)
                text += " <- " + WStringToUtf8(path.GetLink()->GetFullPath()).substr(root_.size() + 1);
            found.push_back(text);
        }
        scanner.Close();
        return found;
    }

    // The set forgets order and folds duplicates, so checks on order or number work on the vector.
    static std::set<std::string> Sorted(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

    std::string root_;
};

} // namespace

TEST_F(DirectoryScannerTest, FiltersByTypeAndGroup) {
    const FileType* wav = GetStandardFileType(StandardFileType::Wav);
    using Set = std::set<std::string>;
    // Without kScanResolveLinks a link to a file is matched under its own name.
    EXPECT_EQ(Sorted(Walk(wav, kScanSubdirectories)), (Set{"a.wav", "s/c.wav", "link.wav"}));
    // With no flags the walk stays on the top level: s/c.wav drops out, while the link that points
    // to it stays.
    EXPECT_EQ(Sorted(Walk(wav, 0)), (Set{"a.wav", "link.wav"}));
    EXPECT_EQ(Sorted(Walk(GetStandardFileType(StandardFileType::Directory), kScanSubdirectories)),
              (Set{"s/", "s/t/", "dirlink/"}));
    EXPECT_EQ(Sorted(Walk(nullptr, 0, GetStandardFileTypeGroup(StandardFileTypeGroup::Audio))),
              (Set{"a.wav", "link.wav"}));
}

TEST_F(DirectoryScannerTest, AllFilesComeDepthFirstWithDirectoriesBeforeTheirContent) {
    const std::vector<std::string> all = Walk(GetStandardFileType(StandardFileType::AllFiles), kScanSubdirectories);
    EXPECT_EQ(Sorted(all), (std::set<std::string>{"a.wav", "b.txt", "s/", "s/c.wav", "s/t/", "link.wav", "dirlink/"}));
    // A missing name gives all.size(), which would satisfy the right side of the comparisons
    // below. The set check above comes first to show that each name is there.
    const auto at = [&](const char* name) { return std::find(all.begin(), all.end(), name) - all.begin(); };
    EXPECT_LT(at("s/"), at("s/c.wav"));
    EXPECT_LT(at("s/"), at("s/t/"));
    // The directory link is listed but not entered: nothing below it comes back.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& s) { return s.starts_with("dirlink/"); }), 1);
}

TEST_F(DirectoryScannerTest, ResolvedLinksCarryTheirOwnPath) {
    // Subdirectories are not asked for, so s/c.wav can come back just because link.wav resolves to
    // it.
    const std::vector<std::string> found = Walk(GetStandardFileType(StandardFileType::Wav), kScanResolveLinks);
    EXPECT_EQ(Sorted(found), (std::set<std::string>{"a.wav", "s/c.wav <- link.wav"}));
    // The folder s is found twice, once as itself and once through dirlink; the link's path is
    // what tells the two apart.
    const std::vector<std::string> dirs = Walk(GetStandardFileType(StandardFileType::Directory), kScanResolveLinks);
    EXPECT_EQ(Sorted(dirs), (std::set<std::string>{"s/", "s/ <- dirlink"}));
}

TEST_F(DirectoryScannerTest, UnreadableOrMissingStartEndsAtOnce) {
    DirectoryScanner scanner;
    FilePath missing;
    missing.SetDirectory(Utf8ToWString(root_) + u"/none/", true);
    scanner.Begin(nullptr, missing, kScanSubdirectories);
    FilePath out;
    EXPECT_FALSE(scanner.Next(out));
    // Asked again, a finished scan goes on returning false, and the output path has not been
    // touched.
    EXPECT_FALSE(scanner.Next(out));
    EXPECT_TRUE(out.IsEmpty());
}
