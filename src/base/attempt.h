// SPDX-License-Identifier: MIT
#pragma once

namespace trevanic {

// Runs one step whose failure must not stop the steps after it: a service that fails is worth
// no more than the value it could not give.
template <typename Step> void Attempt(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

} // namespace trevanic
