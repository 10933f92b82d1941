/*
 * Forks a child that writes ints to a pipe, kills it and collects what it reported. The parent
 * reads the agreed number of reports, pauses, sends SIGKILL, then drains the pipe and reaps the
 * child for its status.
 */
#include "tests/support/KilledChild.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace QmTest {

bool KilledChild::Killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

bool KilledChild::ExitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

KilledChild RunUntilKilled(const std::function<void(int reportFd)>& work, int reportsBeforeKill,
                           const std::function<void()>& pause) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(0);
    }
    // The parent must give up its own write end: while any copy stays open, read never sees the
    // end of the pipe, and the draining loop below would hang after the child's death.
    close(fds[1]);
    KilledChild result;
    auto readOne = [&] {
        int report = 0;
        if (read(fds[0], &report, sizeof report) != static_cast<ssize_t>(sizeof report)) return false;
        result.reports.push_back(report);
        return true;
    };
    while (result.reportsBeforeKill < reportsBeforeKill && readOne()) ++result.reportsBeforeKill;
    pause();
    kill(child, SIGKILL);
    // The child may have gone on while we were not reading: its reports are finished work too.
    while (readOne()) {}
    close(fds[0]);
    waitpid(child, &result.status, 0);
    return result;
}

}  // namespace QmTest
