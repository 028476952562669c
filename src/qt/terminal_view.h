// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <QStringDecoder>

namespace trevanic::qt {

// Shows a flashing tool's output as a terminal would: raw pieces as they come, a carriage return
// going back to the start of the line. Old lines fall off the top, so a tool that floods its
// output cannot fill the memory.
class TerminalView : public QPlainTextEdit {
public:
    static constexpr int kMaxLines = 5000;
    // A line this long is broken, so output without line breaks stays bounded too.
    static constexpr qsizetype kMaxLineLength = 1024;

    explicit TerminalView(QWidget* parent = nullptr);

    // Starts afresh for a new run.
    void Clear();
    void AppendOutput(const QByteArray& chunk);
    // A message of the program's own, on a line of its own.
    void AppendLine(const QString& line);

private:
    void AppendText(QStringView text);
    void Overwrite(QStringView run, QString& finishedLines);
    void Show(const QString& finishedLines);

    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString liveLine_; // the last line, still open to carriage returns
    qsizetype column_ = 0;
};

} // namespace trevanic::qt
