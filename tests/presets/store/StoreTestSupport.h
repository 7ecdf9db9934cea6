/*
 * Gives store tests a temporary directory, a database in it and small helpers for text and file
 * bytes. StoreFixture opens the process-wide AttributeStore before a test and closes it
 * afterwards. Its TearDown runs before its members are destroyed, so the store is closed before
 * TempFolder deletes the directory.
 */
#pragma once
// A folder of its own per test and the store opened in it, closed again at the end of the test.

#include "presets/store/AttributeStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace StoreTest {

inline const std::u16string kOwner = u"Tolvar 4";

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/tolvar-store-XXXXXX";
        // If no directory can be made, path_ stays empty and the destructor removes nothing.
        if (::mkdtemp(pattern)) path_ = pattern;
    }
    ~TempFolder() {
        // With an error code remove_all reports a failure without throwing, which must not happen
        // in a destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // Two copies would both delete the same directory.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline std::u16string U16(const std::string& text) {
    // Widens character by character, so it is right for ASCII text only.
    return std::u16string(text.begin(), text.end());
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { OpenStore(); }
    void TearDown() override { MV::DB::AttributeStore::Instance().Close(); }

    void OpenStore() { Store().Open(kOwner, U16(DatabasePath()), false); }
    void Reopen() {
        Store().Close();
        OpenStore();
    }
    [[nodiscard]] std::string DatabasePath() const { return folder_.Path() + "/tv4db"; }
    static MV::DB::AttributeStore& Store() { return MV::DB::AttributeStore::Instance(); }

    TempFolder folder_;
};

} // namespace StoreTest
