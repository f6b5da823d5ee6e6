#pragma once

// Start-up measurement on the shipped program: with "DUZIVE_REPORT_FIRST_FRAME" set to
// "1", the first painted frame of any window prints "FIRST_FRAME <ns>" on stdout, the
// CLOCK_MONOTONIC time, which a benchmark that started the program compares with its own
// start time. Does nothing otherwise; call after the QApplication exists.
namespace FirstFrameReport {

void installIfAsked();

} // namespace FirstFrameReport
