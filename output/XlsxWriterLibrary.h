#pragma once

#include <xlsxwriter.h>

namespace hvq
{

// libxlsxwriter, loaded into a link-map namespace of its own. It packs the
// workbook with the system's minizip, whose function names QuaZip (linked
// for the ODS export) also exports for its own, changed minizip: in one
// namespace libxlsxwriter's calls would land in QuaZip's functions and
// crash. Apart, each library keeps its own. Loaded once, at the first use.
struct XlsxWriterLibrary {
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_autofilter) worksheet_autofilter = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;

    // The library; throws Error naming it and the reason when it cannot be
    // loaded (the package libxlsxwriter4 missing).
    static const XlsxWriterLibrary &get();
};

} // namespace hvq
