// SPDX-License-Identifier: MIT
#include "station/station_job.h"

#include "station/sha256.h"

namespace trevanic {

std::string FileSha256(std::string_view fileBytes) {
    return Sha256Hex(fileBytes);
}

std::string JobHash(const StationJob& job, std::string_view fileBytes) {
    // One line per field, so that no two different jobs run together into the same text.
    std::string described = "board=" + std::to_string(job.board) + "\n";
    described += "address=" + job.startAddress + "\n";
    described += std::string("verify=") + (job.verify ? "on" : "off") + "\n";
    described += "expect=" + (job.expect ? "[" + *job.expect + "]" : std::string("none")) + "\n";
    described += "file=" + FileSha256(fileBytes) + "\n";
    return Sha256Hex(described).substr(0, 8);
}

} // namespace trevanic
