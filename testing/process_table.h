#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Processes as the kernel lists them in /proc: for the tests that look for
// the program under a shell and watch what becomes of it.
struct ProcessInfo {
    pid_t pid = -1;
    std::string name;  // the command's name, as ps shows it
    char state = '?';  // 'S' asleep, 'R' running, 'T' stopped, 'Z' dead and not yet reaped
    pid_t parent = -1;
    pid_t group = -1;
    pid_t session = -1;
};

// Nothing once the process is gone.
std::optional<ProcessInfo> processInfo(pid_t pid);
// Every process in the session `session`.
std::vector<ProcessInfo> processesInSession(pid_t session);
// Every process called `name` in the session `session`.
std::vector<ProcessInfo> processesNamed(const std::string& name, pid_t session);
// The process is gone, or dead and not yet reaped.
bool processEnded(pid_t pid);
// How many times the process has been given a processor so far: it grows
// whenever the process runs, if only for a moment.
long long timesRun(pid_t pid);
// Processor time the process has used so far.
std::chrono::milliseconds processCpuTime(pid_t pid);
// Bytes the process has taken in by read() and its kin so far, and given
// out by write(): the moment it has read what was sent, or written
// anything, without waiting for it to go to sleep.
struct ProcessIo {
    long long bytesRead = 0;
    long long bytesWritten = 0;
};
// Nothing once the process is gone.
std::optional<ProcessIo> processIo(pid_t pid);
