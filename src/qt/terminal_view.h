// SPDX-License-Identifier: MIT
#pragma once

#include "ui/terminal_text.h"

#include <QPlainTextEdit>

#include <string_view>

namespace trevanic::qt {

// Draws the console's log, which TerminalText keeps as a terminal would show it.
class TerminalView : public QPlainTextEdit {
public:
    explicit TerminalView(QWidget* parent = nullptr);

    // Starts afresh for a new run.
    void Clear();
    void AppendOutput(std::string_view chunk);
    void AppendNote(std::string_view line);

private:
    void Apply(const TerminalText::Change& change);

    TerminalText text_;
};

} // namespace trevanic::qt
