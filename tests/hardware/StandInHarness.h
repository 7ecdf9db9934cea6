/*
 * Commands go to the child's standard input as text lines, and its standard output comes back
 * through a pipe that is read only inside WaitFor. The child inherits the environment at the fork,
 * so a ScopedRuntimeFolder has to exist before the StandInService that should use it. Messages are
 * compared as lowercase hex text, which the helpers between the two classes produce.
 */
#pragma once
// Runs the stand-in hardware service as a child process in a private runtime folder of its own, and reads what it
// reports. Each line it prints is kept; WaitFor finds the next line with a prefix.

#include "hardware/protocol/Protocol.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <span>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace MV::TEST {

// Points $XDG_RUNTIME_DIR at a fresh folder for the test's life.
class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder() {
        char pattern[] = "/tmp/tolvar-hw-test-XXXXXX";
        // mkdtemp replaces the X's in place and creates the folder for this user only, hence the
        // writable array.
        path_ = ::mkdtemp(pattern);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied before setenv, which may invalidate the pointer from getenv. An empty old_ stands
        // for "was not set", and the destructor then unsets the variable.
        if (old) old_ = old;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~ScopedRuntimeFolder() {
        // The overload with an error code reports failure without throwing, as a destructor must
        // not throw.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        if (old_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string old_;
};

inline std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// Little-endian words as hex, the way the service prints a message.
inline std::string HexWords(std::initializer_list<std::uint32_t> words) {
    // Four bytes a word, low byte first: the word 9 becomes 09000000.
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::size_t at = 0;
    for (const std::uint32_t w : words) {
        MHL2::StoreU32(bytes.data() + at, w);
        at += 4;
    }
    return Hex(bytes);
}

class StandInService {
public:
    explicit StandInService(std::vector<std::string> options = {}) {
        int toChild[2];
        int fromChild[2];
        // O_CLOEXEC closes the child's copies of all four ends at exec, while the dup2 copies stay
        // open. Otherwise the child would itself hold the write end of its input and never see it
        // end.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            // execv takes writable pointers and a closing null; they point into program and
            // options, which live until the call.
            std::vector<char*> argv;
            std::string program = TOLVAR_HARDWARE_STANDIN;
            argv.push_back(program.data());
            for (auto& option : options)
                argv.push_back(option.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
        // If exec fails, the child exits with 127, its output ends, and WaitFor returns false
        // without using up the time.
        ready_ = WaitFor("ready");
    }
    // Reap waits without a limit, so the quit command and the end of input come first. After Kill,
    // Command and Reap do nothing.
    ~StandInService() {
        Command("quit");
        if (input_ >= 0) ::close(input_);
        Reap();
        if (output_ >= 0) ::close(output_);
    }

    [[nodiscard]] bool ready() const { return ready_; }

    void Command(const std::string& line) {
        // Kill sets pid_ to -1, so later commands are dropped here; writing to a pipe without a
        // reader would raise SIGPIPE.
        if (input_ < 0 || pid_ <= 0) return;
        const std::string text = line + "\n";
        (void)!::write(input_, text.data(), text.size());
    }
    void Send(std::span<const std::uint8_t> message) { Command("send " + Hex(message)); }

    // Reaping as well means the process is gone on return, and the kernel has closed its sockets.
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        Reap();
    }

    // The next line starting with the prefix, within the milliseconds; lines before it are skipped.
    bool WaitFor(const std::string& prefix, std::string* line = nullptr, int milliseconds = 3000) {
        for (;;) {
            // Starts behind the last match, so two calls with "main " return two successive lines.
            for (std::size_t i = next_; i < lines_.size(); ++i) {
                if (lines_[i].rfind(prefix, 0) == 0) {
                    if (line) *line = lines_[i];
                    next_ = i + 1;
                    return true;
                }
            }
            // Lines passed over are used up even when the wait then fails; lines() still holds
            // them.
            next_ = lines_.size();
            pollfd wait{output_, POLLIN, 0};
            // The time applies to each wait for output and starts anew after every read.
            if (::poll(&wait, 1, milliseconds) <= 0) return false;
            char buffer[4096];
            const ssize_t got = ::read(output_, buffer, sizeof(buffer));
            if (got <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            // A read can end inside a line: "main 01\nrequ" yields one line and leaves "requ"
            // pending for the next read.
            while ((end = pending_.find('\n')) != std::string::npos) {
                lines_.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
        }
    }
    // Every line seen so far.
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

private:
    void Reap() {
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            // Prevents a second wait or kill on an id the system may have given to another
            // process.
            pid_ = -1;
        }
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ready_ = false;
    std::string pending_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

} // namespace MV::TEST
