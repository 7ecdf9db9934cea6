// The action's module as the installer calls it, through the runner: archives packed with the system's cpio and
// gzip in a private folder, extracted into a destination beside a folder that must never be written to.
#include "installer/EntryPoints.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace MV::INSTALLER {
namespace {

namespace fs = std::filesystem;

// The status stays -1 unless the program exited by itself, so a crash is never mistaken for an
// exit code.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    // Picks the progress reports out of the runner's other output, in the order they were printed.
    [[nodiscard]] std::vector<std::string> ProgressLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("progress ")) lines.push_back(line);
        return lines;
    }
};

// A file that cannot be opened reads as an empty text, so a test that expects an empty file must
// prove by other means, such as Snapshot, that it exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders above the file as needed. The temporary stream is closed at the end of the
// statement, so the bytes are written out before the next step starts a program that reads them.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry below a folder, links not followed: a file's content, "/" for a folder, "-> target" for a link.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        // Links are tested first because is_directory follows them: a link to a folder would
        // otherwise be recorded as a folder.
        if (e.is_symlink())
            entries[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            entries[name] = "/";
        else
            entries[name] = ReadFile(e.path());
    }
    return entries;
}

// Each test gets its own root holding the source, the destination and the outside folder, whose
// one file shows whether an extraction escaped. Archives, name lists and captured output lie
// directly in the root, so they do not appear in a Snapshot of any of the three.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvar-installer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        src = root / "src";
        dest = root / "dest";
        outside = root / "outside";
        for (const fs::path& p : {src, dest, outside})
            fs::create_directories(p);
        WriteFile(outside / "secret.txt", "outside");
    }
    // remove_all deletes links themselves and not what they point to, so the links that some tests
    // plant cause no harm here.
    void TearDown() override { fs::remove_all(root); }

    // Runs a program with its output in files; the exit status, or -1 when it did not exit.
    Outcome Spawn(const std::vector<std::string>& args, const std::string& workingFolder = {}) {
        // Output goes to files and not pipes, so a program that prints a lot cannot block while
        // the parent waits for it to end.
        const fs::path out = root / "stdout", err = root / "stderr";
        const pid_t pid = fork();
        if (pid == 0) {
            // The child leaves with _exit so that it runs none of the test program's own exit
            // handlers. The codes follow the shell's habit: 126 when the program could not be
            // started as asked, 127 when it was not found.
            if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
            // Done after the fork, so the test program's own environment keeps its display.
            if (withoutDisplay) unsetenv("DISPLAY");
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv;
            // The pointers lead into the strings of args, which stay alive until execvp replaces
            // the process.
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    }
    // Puts the runner program and the module it loads in front of the arguments, so tests name
    // only the command and its operands.
    Outcome Runner(std::vector<std::string> args) {
        args.insert(args.begin(), {TOLVAR_INSTALL_RUNNER, TOLVAR_INSTALL_ACTION});
        return Spawn(args);
    }
    // Packs the names, as given and in that order, from the folder: cpio's portable format, then gzip.
    fs::path Pack(const fs::path& folder, const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& n : names)
            list += n + "\n";
        WriteFile(root / "names", list);
        const fs::path archive = root / "archive.cpio.gz";
        // cpio reads the names from its input and stores them exactly as listed, relative to the
        // folder the shell was started in. That is how tests get names with "..", absolute names
        // or a missing parent folder into an archive. With -n, gzip leaves the file name and time
        // out of its header.
        const std::string script =
            "cpio --quiet -o -H newc < '" + (root / "names").string() + "' | gzip -n > '" + archive.string() + "'";
        EXPECT_EQ(Spawn({"sh", "-c", script}, folder.string()).status, 0);
        return archive;
    }
    // The list alternates names and values, separated by commas. The slash after the destination
    // is needed: without it the setting is refused as not being a directory.
    std::string State(const fs::path& archive, const std::string& crop = "", const std::string& status = "") {
        return "MV_IA_VAR_EPAX_DESTINATION," + dest.string() + "/,MV_IA_VAR_EPAX_FOLDERCROP," + crop +
               ",MV_IA_VAR_EPAX_SOURCE," + archive.string() + ",MV_IA_VAR_EPAX_STATUS,\"" + status + "\"";
    }

    fs::path root, src, dest, outside;
    bool withoutDisplay = false;
};

TEST_F(RunnerTest, AnArchiveExtractsWithTheCropRuleAndAProgressCallPerBlock) {
    // With a crop count of 1 the leading "top" is dropped, so "./top/sub/f.txt" lands as
    // "sub/f.txt" and "./top" itself creates nothing. The hidden and the empty file check that
    // neither is lost on the way.
    WriteFile(src / "top/sub/f.txt", "hello");
    WriteFile(src / "top/.hidden", "h");
    WriteFile(src / "top/empty.txt", "");
    const fs::path archive =
        Pack(src, {".", "./top", "./top/sub", "./top/sub/f.txt", "./top/.hidden", "./top/empty.txt"});

    const Outcome run = Runner({"run", State(archive, "1", "Installing %FILE% (%FILE%)"), "b,2,a,x y"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Snapshot(dest), (std::map<std::string, std::string>{
                                  {"sub", "/"}, {"sub/f.txt", "hello"}, {".hidden", "h"}, {"empty.txt", ""}}));
    const std::vector<std::string> progress = run.ProgressLines();
    // Three files give three calls, one for each including the empty one; the folders give none.
    ASSERT_EQ(progress.size(), 3u) << run.out;
    const char* names[] = {"f.txt", ".hidden", "empty.txt"};
    int last = 0;
    for (std::size_t i = 0; i < progress.size(); ++i) {
        int percent = -1;
        ASSERT_EQ(std::sscanf(progress[i].c_str(), "progress %d%%", &percent), 1);
        // The percentage may repeat but must not go back, and the status text must have every
        // %FILE% replaced by the bare file name, without its folder.
        EXPECT_GE(percent, last);
        EXPECT_LE(percent, 100);
        last = percent;
        EXPECT_TRUE(progress[i].ends_with(std::string(" Installing ") + names[i] + " (" + names[i] + ")"))
            << progress[i];
    }
    // The variables come back sorted by name, and the value holding a space is put in quotes.
    EXPECT_NE(run.out.find("variables a,\"x y\",b,2\n"), std::string::npos) << run.out;
    EXPECT_EQ(Snapshot(outside).size(), 1u);
}

// Each case builds a bad archive and names the start of the expected error. A refused archive must
// leave no trace, not even from good entries that come before the bad one, which is why several
// cases begin with a harmless file.
TEST_F(RunnerTest, HostileOrDamagedArchivesAreRefusedAndLeaveTheDestinationAsItWas) {
    struct Case {
        const char* what;
        std::function<fs::path()> make;
        const char* message;
    };
    // The fixed seed makes every run use the same bytes. Random bytes hardly compress, so the
    // archive stays about as large as the data and cutting it in half ends it inside the second
    // file.
    std::mt19937 random(7);
    std::string noise(200000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const auto good = [&] {
        WriteFile(src / "ok.txt", "ok");
        WriteFile(src / "noise.bin", noise);
        return Pack(src, {"ok.txt", "noise.bin"});
    };
    const Case cases[] = {
        {"absolute name",
         [&] {
             // Even the first name is refused here, although it leads to a harmless file, because
             // it starts with a slash.
             WriteFile(src / "ok.txt", "ok");
             return Pack(src, {(src / "ok.txt").string(), (outside / "secret.txt").string()});
         },
         "Unsafe entry"},
        {"parent component",
         [&] {
             WriteFile(src / "ok.txt", "ok");
             return Pack(src, {"ok.txt", "../outside/secret.txt"});
         },
         "Unsafe entry"},
        {"parent component behind backslashes",
         [&] {
             // On Linux a backslash is an ordinary character, so this creates one file with an odd
             // name. The extractor must still treat it as a separator and see the ".." parts.
             WriteFile(src / "a\\..\\..\\x", "x");
             return Pack(src, {"a\\..\\..\\x"});
         },
         "Unsafe entry"},
        {"folder link in the destination",
         [&] {
             // The archive holds a real folder and a file in it, but the destination already has a
             // link of that name leading outside. Following it would put x.txt in the outside
             // folder.
             fs::create_directory_symlink(outside, dest / "evil");
             WriteFile(src / "evil/x.txt", "x");
             return Pack(src, {"evil", "evil/x.txt"});
         },
         "Can't create"},
        // The link entry becomes a plain file, so nothing can be written through it.
        {"link entry leading out, then a file through it",
         [&] {
             fs::create_directory_symlink(outside, src / "evil");
             return Pack(src, {"evil", "evil/secret.txt"});
         },
         "Can't open"},
        {"file over a link",
         [&] {
             // The link stands where the file should go, so opening it for writing in the ordinary
             // way would overwrite the outside file.
             fs::create_symlink(outside / "secret.txt", dest / "f.txt");
             WriteFile(src / "f.txt", "overwritten");
             return Pack(src, {"f.txt"});
         },
         "Can't open"},
        {"folder whose parent is not there",
         [&] {
             // Only "a/b" is listed, so the archive never creates "a". The extractor must fail and
             // also take back first.txt, which was fine in itself.
             fs::create_directories(src / "a/b");
             WriteFile(src / "first.txt", "1");
             return Pack(src, {"first.txt", "a/b"});
         },
         "Can't create"},
        {"truncated",
         [&] {
             const fs::path archive = good();
             fs::resize_file(archive, fs::file_size(archive) / 2);
             return archive;
         },
         "Can't read"},
        // Compressed text: a damaged block fails to inflate. (Stored random data damaged in place would only be
        // caught by the gzip trailer's checksum, which the archive library does not compare.)
        {"corrupt",
         [&] {
             std::string text;
             // The numbers run 0, 919, 838 and so on, which gives text that varies yet compresses
             // well.
             for (int i = 0; text.size() < 200000; ++i)
                 text += "line " + std::to_string(i * 7919 % 1000) + "\n";
             WriteFile(src / "text.txt", text);
             const fs::path archive = Pack(src, {"text.txt"});
             std::string bytes = ReadFile(archive);
             // Starting a third of the way in keeps the damage clear of the gzip header, so the
             // file still looks like an archive and fails only while it is being unpacked.
             for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
                 bytes[i] = 0x55;
             WriteFile(archive, bytes);
             return archive;
         },
         "Can't read"},
        {"not an archive",
         [&] {
             WriteFile(root / "text.cpio.gz", "this is no archive");
             return root / "text.cpio.gz";
         },
         "Can't read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Source and destination are rebuilt for each case, so files and links left by one cannot
        // affect the next. Deleting a link leaves the outside folder alone.
        fs::remove_all(src);
        fs::remove_all(dest);
        fs::create_directories(src);
        fs::create_directories(dest);
        // Has the same name as the harmless entry of several archives but other content, so a
        // replaced file shows up as clearly as an added one.
        WriteFile(dest / "ok.txt", "before");
        const fs::path archive = c.make();
        // Taken after the archive is made, because some cases plant a link in the destination
        // while making it.
        const auto before = Snapshot(dest);
        const Outcome run = Runner({"run", State(archive), ""});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string("FATAL ERROR: ") + c.message), std::string::npos) << run.err;
        EXPECT_EQ(Snapshot(dest), before);
        EXPECT_EQ(Snapshot(outside), (std::map<std::string, std::string>{{"secret.txt", "outside"}}));
        // The refusal has to come before the first progress call, so a user never sees progress
        // for an archive that is then rejected.
        EXPECT_TRUE(run.ProgressLines().empty()) << run.out;
    }
}

// The archive library takes a link's target as the entry's link, not as its data: the file is empty.
TEST_F(RunnerTest, ALinkEntryBecomesAnOrdinaryFile) {
    // cpio stores the link itself, so the outside file's content never enters the archive.
    fs::create_symlink(outside / "secret.txt", src / "link");
    const Outcome run = Runner({"run", State(Pack(src, {"link"})), ""});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Snapshot(dest), (std::map<std::string, std::string>{{"link", ""}}));
    EXPECT_EQ(ReadFile(outside / "secret.txt"), "outside");
}

TEST_F(RunnerTest, AStoppedFileKeepsTheOldOneAndTheWalkGoesOn) {
    WriteFile(dest / "f.txt", "old");
    WriteFile(src / "f.txt", "new");
    WriteFile(src / "g.txt", "g");
    // The run is told to stop after the first progress call, which falls within f.txt.
    const Outcome run = Runner({"run", State(Pack(src, {"f.txt", "g.txt"})), "", "--stop-after", "1"});
    EXPECT_EQ(run.status, 1) << "a run that did not extract everything is no success";
    // The second call belongs to g.txt and shows that the walk went on past the stopped file. Even
    // so g.txt is not in the destination afterwards, and the old f.txt is untouched.
    EXPECT_EQ(run.ProgressLines().size(), 2u) << run.out;
    EXPECT_EQ(Snapshot(dest), (std::map<std::string, std::string>{{"f.txt", "old"}}));
}

TEST_F(RunnerTest, AFileOfExactlyOneBlockGetsTwoProgressCalls) {
    // The size is 5 * 1048576 = 5242880 bytes. Different first and last bytes let the comparison
    // below notice lost or shifted data at either end.
    std::string block(5u << 20, 'x');
    block[0] = 'a';
    block.back() = 'z';
    WriteFile(src / "block.bin", block);
    WriteFile(src / "small.bin", "s");
    const Outcome run = Runner({"run", State(Pack(src, {"block.bin", "small.bin"})), ""});
    EXPECT_EQ(run.status, 0) << run.err;
    // Two calls for the file that fills the block exactly and one for the small file make three.
    EXPECT_EQ(run.ProgressLines().size(), 3u) << run.out;
    EXPECT_EQ(ReadFile(dest / "block.bin"), block);
    EXPECT_EQ(ReadFile(dest / "small.bin"), "s");
}

TEST_F(RunnerTest, SettingsThatNameNoArchiveOrNoFolderAreRefused) {
    WriteFile(src / "f.txt", "f");
    const fs::path archive = Pack(src, {"f.txt"});
    const std::string d = dest.string() + "/";
    struct Case {
        std::string state;
        std::string variables;
        std::string message;
    };
    // The rows also fix the order of the checks. Variables are parsed before the state, since with
    // both malformed the message is about the variables, and the source is checked before the
    // destination. "EMPTY," defines a variable with an empty value, so a setting that refers to it
    // expands to nothing and counts as not set. With an empty state the default source applies,
    // and its unknown variable stays in the message unexpanded.
    const Case cases[] = {
        {"MV_IA_VAR_EPAX_SOURCE,$EMPTY$", "EMPTY,", "$MV_IA_VAR_EPAX_SOURCE$ not set!"},
        {"MV_IA_VAR_EPAX_SOURCE," + src.string() + "/", "", src.string() + "/ is not a file!"},
        {"MV_IA_VAR_EPAX_SOURCE," + (root / "none.gz").string(), "", (root / "none.gz").string() + " doesn't exists!"},
        {"", "", "$MVPAXSOURCE$ doesn't exists!"},
        {"MV_IA_VAR_EPAX_SOURCE," + archive.string() + ",MV_IA_VAR_EPAX_DESTINATION,$E$", "E,",
         "$MV_IA_VAR_EPAX_DESTINATION$ not set!"},
        {"MV_IA_VAR_EPAX_SOURCE," + archive.string() + ",MV_IA_VAR_EPAX_DESTINATION," + dest.string(), "",
         dest.string() + " is not a directory!"},
        {"MV_IA_VAR_EPAX_SOURCE," + archive.string() + ",MV_IA_VAR_EPAX_DESTINATION," + d + "none/", "",
         d + "none/ doesn't exists!"},
        {"a", "", "Can't parse state!"},
        {"a", "b", "Can't parse variables!"},
    };
    for (const Case& c : cases) {
        const Outcome run = Runner({"run", c.state, c.variables});
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_NE(run.err.find("FATAL ERROR: " + c.message), std::string::npos) << run.err;
    }
    // None of the refused runs may have created anything, including the missing "none" folder.
    EXPECT_TRUE(Snapshot(dest).empty());

    // The defaults name the installer's variables: with those set, no settings are needed.
    const Outcome run = Runner({"run", "", "MVPAXDESTINATION," + d + ",MVPAXSOURCE," + archive.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dest / "f.txt"), "f");
}

TEST_F(RunnerTest, TheBuildStepCopiesTheModuleIntoTheBuildFolder) {
    const std::string module = ReadFile(TOLVAR_INSTALL_ACTION);
    const std::string name = fs::path(TOLVAR_INSTALL_ACTION).filename().string();
    // The last argument is the flag: with "0" the step succeeds without copying.
    EXPECT_EQ(Runner({"build", "", dest.string(), "0"}).status, 0);
    EXPECT_TRUE(Snapshot(dest).empty()) << "the flag off copies nothing";

    // An empty folder text is an error of its own, reported before any copy is tried.
    const Outcome unknown = Runner({"build", "", ""});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("FATAL ERROR: Build location unknown!"), std::string::npos);

    // With or without its final separator the text names the folder; an older copy there is replaced.
    for (const std::string& folder : {dest.string(), dest.string() + "/"}) {
        // Written anew in each round, so the second form of the path also has an old copy to
        // replace and cannot pass on the first round's result.
        WriteFile(dest / name, "older copy");
        const Outcome run = Runner({"build", "", folder});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Snapshot(dest), (std::map<std::string, std::string>{{name, module}}));
    }
    // The step does not create a missing build folder; it reports that the copy failed.
    const Outcome missing = Runner({"build", "", (root / "none/").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("FATAL ERROR: Can't copy plugin to build location!"), std::string::npos);
}

TEST_F(RunnerTest, ADialogThatCannotBeShownIsAFailureNotAnEmptyEdit) {
    // Without a display the dialog cannot open. The caller must be able to tell that from a user
    // who closed the dialog with nothing in it.
    withoutDisplay = true;
    const Outcome run = Runner({"edit", "a,1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("FATAL ERROR: Can't show the settings dialog!"), std::string::npos) << run.err;
}

// The two-call protocol, with the module loaded as the installer loads it.
TEST(EntryPoints, AFailedFirstCallLeavesNothingForTheSecond) {
    // RTLD_NODELETE keeps the module mapped after the dlclose at the end of the test.
    void* module = dlopen(TOLVAR_INSTALL_ACTION, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(module, nullptr) << dlerror();
    auto text = reinterpret_cast<DesignTimeTextFunction>(dlsym(module, "DesignTimeText"));
    auto run = reinterpret_cast<RunTimeExecuteFunction>(dlsym(module, "RunTimeExecute"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(run, nullptr);

    // Filled with a letter so that the terminator written by the call can be seen. One byte is
    // enough for an empty text.
    char one = 'x';
    EXPECT_EQ(text(nullptr, &one), 0);
    EXPECT_EQ(one, '\0') << "a second call without a first copies an empty text";

    const std::string summary = "$MVPAXSOURCE$ -> $MVPAXDESTINATION$";
    // The first call passes no buffer: it returns the length without the terminator and keeps the
    // text. The second passes a buffer and copies the text out, so the caller must provide one
    // byte more than the length.
    ASSERT_EQ(text("", nullptr), static_cast<std::int32_t>(summary.size()));
    std::vector<char> buffer(summary.size() + 1, 'x');
    EXPECT_EQ(text(nullptr, buffer.data()), 0);
    EXPECT_EQ(std::string(buffer.data()), summary);

    // A single item is a name without a value and cannot be parsed, so the length is 0.
    EXPECT_EQ(text("not a list", nullptr), 0);
    one = 'x';
    EXPECT_EQ(text(nullptr, &one), 0);
    EXPECT_EQ(one, '\0') << "the text of an earlier call is not kept past a failed one";

    // The out flag is cleared on both calls, and set when the run failed.
    std::int32_t flag = 7;
    // The source does not exist, so the run fails, yet the variables still come back to the
    // caller. They return sorted by name, "b,2,a,1" as "a,1,b,2".
    const std::int32_t length = run(0, "b,2,a,1", "MV_IA_VAR_EPAX_SOURCE,/none/x", nullptr, &flag, nullptr);
    EXPECT_EQ(flag, kRunFailed);
    buffer.assign(static_cast<std::size_t>(length) + 1, 'x');
    EXPECT_EQ(run(0, nullptr, nullptr, nullptr, &flag, buffer.data()), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(std::string(buffer.data()), "a,1,b,2");
    dlclose(module);
}

} // namespace
} // namespace MV::INSTALLER
