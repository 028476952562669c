// SPDX-License-Identifier: MIT
#include "qt/terminal_view.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>

namespace trevanic::qt {

TerminalView::TerminalView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("Terminal");
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    setPalette(colours);
}

void TerminalView::Clear() {
    clear();
    text_.Clear();
}

void TerminalView::AppendOutput(std::string_view chunk) {
    Apply(text_.AppendOutput(chunk));
}

void TerminalView::AppendNote(std::string_view line) {
    Apply(text_.AppendNote(line));
}

// One edit per piece of output: what fell off the top goes, then the open last line is replaced
// by the lines that were finished and its new state.
void TerminalView::Apply(const TerminalText::Change& change) {
    QTextCursor cursor(document());
    if (change.removedFromTop > 0) {
        cursor.setPosition(0);
        cursor.setPosition(static_cast<int>(change.removedFromTop), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.setPosition(static_cast<int>(change.replaceFrom));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromUtf16(change.text.data(), static_cast<qsizetype>(change.text.size())));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace trevanic::qt
