// A child process that reports its finished work on a pipe, killed with SIGKILL at a chosen
// moment: the base of the tests that prove a kill loses nothing that was reported.
#pragma once

#include <functional>
#include <vector>

namespace QmTest {

struct KilledChild {
    // Every report the child wrote before it died, in order, those read before the kill and
    // those still in the pipe after it.
    std::vector<int> reports;
    int reportsBeforeKill = 0;
    int status = 0;  // as waitpid gives it

    bool Killed() const;
    bool ExitedCleanly() const;
};

// Forks; the child runs `work(reportFd)` and writes each report as one int to the descriptor
// (the work should end the child itself, with _exit, if it ever stops). The parent reads up to
// `reportsBeforeKill` reports, calls `pause` (which places the kill at a varying point of the
// next piece of work), kills the child and reads what is left in the pipe.
KilledChild RunUntilKilled(const std::function<void(int reportFd)>& work, int reportsBeforeKill,
                           const std::function<void()>& pause);

}  // namespace QmTest
