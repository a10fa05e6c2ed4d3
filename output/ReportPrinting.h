#pragma once

#include "platform/report/PageModel.h"

class QPrinter;
class QWidget;

namespace hvq
{

// Sets the printer to the paper of the report's first page (size and
// orientation, no margins: the page carries its own) and to the whole paper,
// as report::paintReport expects.
void fitPrinterToReport(QPrinter &printer, const report::PreparedReport &report);

// The report engine's printing: fits the printer to the report, offers the
// print dialog over `parent`, then prints the chosen pages. False when the
// dialog was cancelled (nothing printed); throws hvq::Error when the printer
// or file cannot be written.
bool printWithDialog(QPrinter &printer, const report::PreparedReport &report, QWidget *parent);

} // namespace hvq
