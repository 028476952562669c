// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace trevanic::posix {

// Processes a tool starts may leave its process group (setsid, a daemon) and outlive it. Every
// process of one run carries a mark in its environment, inherited from the tool; after the run
// they are found by it and ended. As a child subreaper the program adopts the orphans among them,
// so they can be reaped rather than left as zombies.
class LeftoverProcesses {
public:
    // Makes this program the subreaper of its descendants; once per program is enough.
    static void AdoptOrphans();

    // The environment variable (NAME=value) that marks the processes of the next run.
    std::string NextMark();
    // Ends every process that carries the current mark, and reaps those this program adopted.
    void EndMarked() const;

private:
    std::string mark_;
};

} // namespace trevanic::posix
