// SPDX-License-Identifier: MIT
#include "upload/command.h"

#include <algorithm>
#include <string_view>

namespace trevanic {

namespace {

// The pieces are joined with no separator and their quoting is dropped, as Program, Arguments and
// the POSIX line use them.
std::string Joined(const Argument& argument) {
    std::string text;
    for (const auto& piece : argument)
        text += piece.text;
    return text;
}

bool NeedsWindowsQuotes(std::string_view text) {
    // The characters that would split an argument or begin quoting. An empty text is handled by
    // the caller.
    return text.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// Backslashes count double only right before a double quote, so the ones already written in
// front of an opening quote must be doubled too.
void DoubleTrailingBackslashes(std::string& out, std::size_t argumentStart) {
    std::size_t count = 0;
    while (out.size() - count > argumentStart && out[out.size() - 1 - count] == '\\')
        ++count;
    out.append(count, '\\');
}

void AppendInsideQuotes(std::string& out, std::string_view text) {
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // The backslashes before a quote are doubled and one more escapes the quote, so a\"b
            // is written as a\\\"b.
            out.append(backslashes + 1, '\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        out += c;
    }
    out.append(backslashes, '\\'); // they stand before the closing quote
}

void AppendWindowsArgument(std::string& out, const Argument& argument) {
    const std::size_t start = out.size();
    // An argument whose pieces join to nothing is written as "" so that it still counts as an
    // argument.
    if (Joined(argument).empty()) {
        out += "\"\"";
        return;
    }
    bool inQuotes = false;
    for (const auto& piece : argument) {
        // Neighbouring quoted pieces share one pair of quotes. For example, Plain -Uflash:w:,
        // Quoted C:\a b.hex and Plain :i become -Uflash:w:"C:\a b.hex":i.
        const bool wantQuotes = piece.quoted || NeedsWindowsQuotes(piece.text);
        if (wantQuotes && !inQuotes) {
            DoubleTrailingBackslashes(out, start);
            out += '"';
        } else if (!wantQuotes && inQuotes) {
            out += '"';
        }
        inQuotes = wantQuotes;
        if (wantQuotes)
            AppendInsideQuotes(out, piece.text);
        else
            out += piece.text;
    }
    if (inQuotes)
        out += '"';
}

bool IsPosixShellSafe(std::string_view text) {
    // An empty text fails this test, so PosixQuoted writes it as ''.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./:=,+@%").find(c) != std::string_view::npos;
    });
}

std::string PosixQuoted(std::string_view text) {
    if (IsPosixShellSafe(text))
        return std::string(text);
    // Inside single quotes, each ' becomes '\'' (close, escaped quote, reopen), so it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string Command::Program() const {
    // The program is the first argument with its pieces joined; an empty command gives an empty
    // string.
    return IsEmpty() ? std::string() : Joined(arguments_.front());
}

std::vector<std::string> Command::Arguments() const {
    std::vector<std::string> arguments;
    // Starts at 1 to skip the program.
    for (std::size_t i = 1; i < arguments_.size(); ++i)
        arguments.push_back(Joined(arguments_[i]));
    return arguments;
}

std::string Command::WindowsCommandLine() const {
    std::string line;
    for (const auto& argument : arguments_) {
        // Arguments are separated by a single space and none comes before the first.
        if (!line.empty())
            line += ' ';
        AppendWindowsArgument(line, argument);
    }
    return line;
}

std::string Command::PosixCommandLine() const {
    std::string line;
    for (const auto& argument : arguments_) {
        if (!line.empty())
            line += ' ';
        line += PosixQuoted(Joined(argument));
    }
    return line;
}

std::string Command::CommandLine(Platform platform) const {
    return platform == Platform::Windows ? WindowsCommandLine() : PosixCommandLine();
}

} // namespace trevanic
