/*
 * Launches children by fork and follows each one until it has been waited for. Fork and Start both
 * hand a body to Launch, which makes the pipes before forking, connects the standard streams in
 * the child and leaves the parent one end of each pipe. Wait, Running and Kill share pid_, ended_
 * and status_; once ended_ is set the pid is neither waited for nor signalled again, because the
 * system may have given that number to another process.
 */
#include "platform/os/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <utility>

#include "platform/os/process.h"

namespace platform::os {
namespace {

constexpr int kBodyThrew = 125;
constexpr int kCannotRun = 127;

// Storing -1 lets a destructor follow an explicit close without closing a number that has since
// been reused.
void CloseFd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// Reads one byte from `fd`, retrying when a signal interrupts the wait.
bool ReadOne(int fd, char* byte) {
  if (fd < 0) return false;
  for (;;) {
    const ssize_t n = read(fd, byte, 1);
    if (n == 1) return true;
    // End of file has to be tested before errno, which read sets only when it fails.
    if (n == 0 || errno != EINTR) return false;
  }
}

// The file that execv should run for `program`: itself when it names a path, else the first
// executable of that name in $PATH (found before the fork, where searching may allocate).
std::string Locate(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const std::string path = EnvironmentValue("PATH");
  std::string_view folders = path;
  if (folders.empty()) folders = "/usr/local/bin:/usr/bin:/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    // An empty entry means the current folder: "/a::/b" tries "/a", "." and "/b" in turn.
    std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    std::string candidate =
        (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

}  // namespace

std::string ExitStatus::Describe() const {
  if (exited) return "exit " + std::to_string(code);
  if (signal != 0) return "signal " + std::to_string(signal);
  return "not started";
}

Pipe::Pipe() {
  int ends[2];
  // O_CLOEXEC is set as the pipe is made, so another thread's fork and exec cannot slip in
  // between. On failure both ends stay -1, so reads see the end and Write gives EBADF.
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  read_ = ends[0];
  write_ = ends[1];
}

Pipe::~Pipe() {
  CloseReading();
  CloseWriting();
}

Pipe::Pipe(Pipe&& other) noexcept
    : read_(std::exchange(other.read_, -1)), write_(std::exchange(other.write_, -1)) {}

Pipe& Pipe::operator=(Pipe&& other) noexcept {
  if (this != &other) {
    // The ends held so far are closed first, or overwriting their numbers would leak them.
    CloseReading();
    CloseWriting();
    read_ = std::exchange(other.read_, -1);
    write_ = std::exchange(other.write_, -1);
  }
  return *this;
}

Error Pipe::Write(std::string_view bytes) {
  if (write_ < 0) return EBADF;
  while (!bytes.empty()) {
    // A pipe may take only part of the bytes, so the loop goes on with what is left.
    const ssize_t n = write(write_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return kOk;
}

std::optional<char> Pipe::ReadByte() {
  char byte = 0;
  if (!ReadOne(read_, &byte)) return std::nullopt;
  return byte;
}

std::string Pipe::ReadLine() {
  std::string line;
  // Reading byte by byte leaves whatever follows the '\n' in the pipe for the next call. A last
  // line without '\n' is still returned.
  for (char c = 0; ReadOne(read_, &c) && c != '\n';) line += c;
  return line;
}

std::string Pipe::ReadToEnd() {
  std::string all;
  char buffer[4096];
  while (read_ >= 0) {
    const ssize_t n = read(read_, buffer, sizeof buffer);
    if (n > 0) {
      all.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return all;
}

void Pipe::CloseReading() { CloseFd(&read_); }
void Pipe::CloseWriting() { CloseFd(&write_); }

ChildProcess::~ChildProcess() { Kill(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      ended_(other.ended_),
      status_(other.status_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The current child must be ended before pid_ is overwritten, since nothing could wait for it
    // afterwards.
    Kill();
    pid_ = std::exchange(other.pid_, -1);
    ended_ = other.ended_;
    status_ = other.status_;
    input_ = std::move(other.input_);
    output_ = std::move(other.output_);
  }
  return *this;
}

ChildProcess ChildProcess::Fork(const std::function<int()>& body, const Options& options) {
  return Launch(
      [&body] {
        // An exception must not leave this lambda: it would unwind into the child's copy of the
        // caller's frames and run the caller's code a second time.
        try {
          return body();
        } catch (const std::exception& error) {
          std::fprintf(stderr, "child process: %s\n", error.what());
        } catch (...) {
          std::fprintf(stderr, "child process: an exception\n");
        }
        return kBodyThrew;
      },
      options);
}

ChildProcess ChildProcess::Start(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const Options& options) {
  // Everything execv needs is made here: between fork and exec the child only calls the system.
  const std::string file = Locate(program);
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // These pointers lead into the strings of `words`, which must not change from here until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return Launch(
      [&] {
        // execv returns only when it fails.
        execv(file.c_str(), argv.data());
        return kCannotRun;
      },
      options);
}

ChildProcess ChildProcess::Launch(const std::function<int()>& body, const Options& options) {
  ChildProcess child;
  if (options.pipe_input) child.input_.emplace();
  if (options.pipe_output) child.output_.emplace();
  int nowhere = -1;
  if (options.quiet) nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Taken before the fork, so that the child can tell whether getppid() still names this process.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    if (options.die_with_parent) {
      // A parent that died before this call would send no signal, hence the check that follows it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(kCannotRun);  // the parent is already gone
    }
    if (child.input_) dup2(child.input_->read_, STDIN_FILENO);
    if (child.output_) dup2(child.output_->write_, STDOUT_FILENO);
    if (nowhere >= 0) {
      if (!child.output_) dup2(nowhere, STDOUT_FILENO);
      dup2(nowhere, STDERR_FILENO);
    }
    // This comes after standard output is settled, so errors follow it into the pipe or /dev/null,
    // even with `quiet`.
    if (options.error_to_output) dup2(STDOUT_FILENO, STDERR_FILENO);
    // The originals are close-on-exec; a forked body must not hold the parent's ends either.
    for (std::optional<Pipe>* pipe : {&child.input_, &child.output_}) {
      if (*pipe) {
        // If the child kept its copy of the input's writing end, its standard input would not
        // reach its end even after CloseInput().
        close((*pipe)->read_);
        close((*pipe)->write_);
      }
    }
    // A body returning 256 therefore ends with code 0, and one returning -1 with 255.
    ExitAtOnce(body() & 0xFF);
  }
  if (nowhere >= 0) close(nowhere);
  // pid_ stays -1 here, so started() is false and Wait() gives the default status.
  if (pid < 0) {
    child.input_.reset();
    child.output_.reset();
    return child;
  }
  child.pid_ = pid;
  if (child.input_) child.input_->CloseReading();
  // While the parent held this end, ReadToEnd() would wait forever, even after the child had
  // ended.
  if (child.output_) child.output_->CloseWriting();
  return child;
}

Error ChildProcess::Write(std::string_view bytes) { return input_ ? input_->Write(bytes) : EBADF; }

void ChildProcess::CloseInput() {
  if (input_) input_->CloseWriting();
}

std::string ChildProcess::ReadLine() { return output_ ? output_->ReadLine() : std::string(); }

std::string ChildProcess::ReadToEnd() { return output_ ? output_->ReadToEnd() : std::string(); }

// Takes the status waitpid gave. A child killed by SIGKILL leaves `exited` false, `code` -1 and
// `signal` 9.
void ChildProcess::Ended(int raw_status) {
  ended_ = true;
  if (WIFEXITED(raw_status)) {
    status_.exited = true;
    status_.code = WEXITSTATUS(raw_status);
  } else if (WIFSIGNALED(raw_status)) {
    status_.signal = WTERMSIG(raw_status);
  }
}

ExitStatus ChildProcess::Wait() {
  if (pid_ <= 0 || ended_) return status_;
  int raw = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid_, &raw, 0);
  } while (got < 0 && errno == EINTR);
  if (got == pid_) {
    Ended(raw);
  } else {
    ended_ = true;  // not ours to wait for: no status to give
  }
  return status_;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  int raw = 0;
  const pid_t got = waitpid(pid_, &raw, WNOHANG);
  // With WNOHANG, 0 means that the child exists but has not ended yet.
  if (got == 0) return true;
  if (got == pid_) {
    Ended(raw);
  } else {
    ended_ = true;
  }
  return false;
}

ExitStatus ChildProcess::Kill() {
  // A child that ended earlier but was not yet waited for keeps its own status, as the signal no
  // longer affects it.
  if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
  return Wait();
}

}  // namespace platform::os
