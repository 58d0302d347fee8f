// Child processes and the pipes between them, for the tests and tools that need a second process.
//
// A child is a fork of this process running a function, or a program started with its
// arguments (never through a shell). Either way it is waited for with its exit code or the
// signal that ended it, and a child that its ChildProcess outlives is killed and waited for, so
// that nothing is left running after a test that failed half-way.
//
// None of this passes through the fault seam of faults.h: a test may arm the seam in a child and
// still tell the parent where it stands.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file.h"

namespace platform::os {

// SIGKILL, the signal that ChildProcess::Kill sends.
inline constexpr int kKillSignal = 9;

// How a child ended.
struct ExitStatus {
  bool exited = false;  // it ended by itself, with `code`
  int code = -1;        // its exit code, or -1 when it did not exit by itself
  int signal = 0;       // the signal that ended it, or 0

  bool Succeeded() const { return exited && code == 0; }
  // "exit 3", "signal 9", or "not started" for a child that never ran or could not be waited for.
  std::string Describe() const;
};

// A one-way channel: what is written at one end is read at the other. Made before a fork, it
// joins the parent and the child, each holding both ends; a side that only writes (or reads)
// may close the other end. Both ends are closed on exec, so a started program holds neither.
// As with any pipe, writing when no reading end is left raises SIGPIPE.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(Pipe&& other) noexcept;
  Pipe& operator=(Pipe&& other) noexcept;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // Whether the system gave the pipe.
  bool IsOpen() const { return read_ >= 0 || write_ >= 0; }

  // Writes every byte, or fails.
  Error Write(std::string_view bytes);
  // Waits for one byte; none at the end (every writing end closed) or on an error.
  std::optional<char> ReadByte();
  // Waits for a line and gives it without its '\n'; "" at the end.
  std::string ReadLine();
  // Everything until every writing end is closed.
  std::string ReadToEnd();

  void CloseReading();
  void CloseWriting();

 private:
  friend class ChildProcess;
  int read_ = -1;
  int write_ = -1;
};

class ChildProcess {
 public:
  struct Options {
    bool pipe_input = false;       // the child's standard input is a pipe that Write() feeds
    bool pipe_output = false;      // its standard output is a pipe that ReadLine() reads
    bool quiet = false;            // its standard output (unless piped) and error go nowhere
    bool error_to_output = false;  // its standard error goes where its output goes
    // Killed when the thread that started it ends, however that ends (even by SIGKILL), so
    // that a child never outlives its parent. Start such a child from the thread that lasts.
    bool die_with_parent = false;
  };

  ChildProcess() = default;
  // A child not yet waited for is killed and waited for.
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // (Each has an overload without options rather than a default argument: the defaults of
  // Options are not known until the class is complete.)
  //
  // Runs `body` in a fork of this process; the value it returns is the child's exit code (its
  // low 8 bits). The child then ends at once: neither exit handlers nor static destructors run
  // there, and an exception that leaves `body` ends it with code 125. A body that must leave its
  // own objects undestroyed, as a killed process would, ends with ExitAtOnce (process.h).
  static ChildProcess Fork(const std::function<int()>& body, const Options& options);
  static ChildProcess Fork(const std::function<int()>& body) { return Fork(body, Options()); }
  // Runs `program` with `arguments` (argv[0] is the program itself). A name without '/' is
  // looked for in $PATH. A program that cannot be run ends its child with code 127.
  static ChildProcess Start(const std::string& program, const std::vector<std::string>& arguments,
                            const Options& options);
  static ChildProcess Start(const std::string& program, const std::vector<std::string>& arguments) {
    return Start(program, arguments, Options());
  }

  bool started() const { return pid_ > 0; }

  // With pipe_input: writes to the child's standard input; CloseInput() ends that input.
  Error Write(std::string_view bytes);
  void CloseInput();
  // With pipe_output: waits for a line of the child's output, without its '\n'; "" at the end.
  std::string ReadLine();
  // With pipe_output: all the child's output, until it closes its output (usually by ending).
  std::string ReadToEnd();

  // Waits for the child to end. Once it has ended, every call gives the same status.
  ExitStatus Wait();
  // Whether the child still runs; one that has ended is waited for, and Wait() gives how it
  // ended. Never waits.
  bool Running();
  // Sends SIGKILL (unless the child has ended) and waits.
  ExitStatus Kill();

 private:
  static ChildProcess Launch(const std::function<int()>& body, const Options& options);
  void Ended(int raw_status);

  int pid_ = -1;
  bool ended_ = false;
  ExitStatus status_;
  std::optional<Pipe> input_;
  std::optional<Pipe> output_;
};

}  // namespace platform::os
