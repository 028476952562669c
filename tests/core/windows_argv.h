// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevanic::testing {

// Splits a Windows command line the way the C runtime and CommandLineToArgvW do, so a test can
// prove that what it renders comes back as the same arguments.
inline std::vector<std::string> SplitWindowsCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };

    // The program name knows no escapes: quotes only group.
    std::string program;
    bool inQuotes = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (line[i] == ' ' || line[i] == '\t'))
            break;
        else
            program += line[i];
    }
    arguments.push_back(program);

    skipBlanks();
    while (i < line.size()) {
        std::string argument;
        inQuotes = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '\\') {
                std::size_t backslashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (c == '"') {
                if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else if (!inQuotes && (c == ' ' || c == '\t')) {
                break;
            } else {
                argument += c;
                ++i;
            }
        }
        arguments.push_back(argument);
        skipBlanks();
    }
    return arguments;
}

} // namespace trevanic::testing
