// Test fixture: starts a helper program (simulator, X server) that cannot outlive the test.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Where one standard stream of the child goes: an open descriptor of ours, or a file by path
// (opened for reading on stdin, created and truncated otherwise).
struct ChildStream
{
    int fd = -1;
    std::string path = "/dev/null";
};

// Starts `argv[0]` with `argv` and the environment `env` ("NAME=value" each). The child starts with
// no signal blocked, default handling of SIGTERM/SIGINT/SIGPIPE, and receives SIGKILL when the
// thread that started it ends, so that a test that aborts or is killed leaves nothing running
// that holds its output pipes. Returns the pid, or -1 with the reason in *error.
pid_t spawnTiedChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const ChildStream& in, const ChildStream& out, const ChildStream& err,
                     std::string* error);

// Waits up to timeoutMs for the child to end; returns its exit code (-1 when killed by a signal or
// not ended; *ended says which).
int waitForChild(pid_t pid, int timeoutMs, bool* ended);

// SIGTERM, up to termWaitMs for the child to end, then SIGKILL; returns the exit code or -1.
int terminateChild(pid_t pid, int termWaitMs = 10000);
