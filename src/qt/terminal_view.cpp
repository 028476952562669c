// SPDX-License-Identifier: MIT
#include "qt/terminal_view.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace trevanic::qt {

namespace {

qsizetype NextLineControl(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            return i;
    }
    return text.size();
}

} // namespace

TerminalView::TerminalView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("Terminal");
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setMaximumBlockCount(kMaxLines);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    setPalette(colours);
}

void TerminalView::Clear() {
    clear();
    decoder_.resetState();
    liveLine_.clear();
    column_ = 0;
}

void TerminalView::AppendOutput(const QByteArray& chunk) {
    const QString text = decoder_.decode(chunk);
    AppendText(text);
}

void TerminalView::AppendLine(const QString& line) {
    if (!liveLine_.isEmpty())
        AppendText(u"\n");
    AppendText(QString(line + u'\n'));
}

void TerminalView::AppendText(QStringView text) {
    QString finishedLines;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype stop = NextLineControl(text, start);
        Overwrite(text.sliced(start, stop - start), finishedLines);
        if (stop == text.size())
            break;
        if (text[stop] == u'\n') {
            finishedLines += liveLine_ + u'\n';
            liveLine_.clear();
        }
        column_ = 0;
        start = stop + 1;
    }
    Show(finishedLines);
}

void TerminalView::Overwrite(QStringView run, QString& finishedLines) {
    while (!run.isEmpty()) {
        const QStringView piece = run.first(qMin(kMaxLineLength - column_, run.size()));
        liveLine_.replace(column_, piece.size(), piece.data(), piece.size());
        column_ += piece.size();
        run = run.sliced(piece.size());
        if (column_ == kMaxLineLength) {
            finishedLines += liveLine_ + u'\n';
            liveLine_.clear();
            column_ = 0;
        }
    }
}

// One edit per piece of output: the open last line is replaced by the finished lines and its
// new state.
void TerminalView::Show(const QString& finishedLines) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(finishedLines + liveLine_);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace trevanic::qt
