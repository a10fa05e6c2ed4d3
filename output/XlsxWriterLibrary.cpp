/*
 * Loads libxlsxwriter by its versioned name into a fresh link-map namespace with dlmopen and fills
 * an XlsxWriterLibrary with a pointer to each function the export calls. get() keeps the filled
 * table in a function-local static and hands out the same table on every later call. A missing
 * library or any missing symbol throws Error carrying the text from dlerror.
 */
#include "output/XlsxWriterLibrary.h"

#include "platform/Error.h"
#include "platform/lang/Messages.h"

#include <QString>
#include <dlfcn.h>
#include <optional>

namespace hvq
{

namespace
{

// The soname carries LXW_SOVERSION, so the library loaded is the one whose declarations give the
// pointer types.
const char *const kLibrary = "libxlsxwriter.so." LXW_SOVERSION;

QString loadError()
{
    // dlerror can return null when no error is pending, hence the fallback reason.
    const char *reason = dlerror();
    return messageText(msg::kXlsxWriterNotLoaded)
        .arg(QLatin1String(kLibrary), QString::fromLocal8Bit(reason ? reason : "unknown reason"));
}

template <typename Function> void resolve(void *handle, const char *name, Function &target)
{
    target = reinterpret_cast<Function>(dlsym(handle, name));
    if (!target)
        throw Error(loadError());
}

XlsxWriterLibrary load()
{
    // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than in the
    // middle of a workbook.
    void *handle = dlmopen(LM_ID_NEWLM, kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw Error(loadError());
    XlsxWriterLibrary l;
    resolve(handle, "workbook_new_opt", l.workbook_new_opt);
    resolve(handle, "workbook_add_format", l.workbook_add_format);
    resolve(handle, "workbook_add_worksheet", l.workbook_add_worksheet);
    resolve(handle, "workbook_close", l.workbook_close);
    resolve(handle, "format_set_bold", l.format_set_bold);
    resolve(handle, "format_set_num_format", l.format_set_num_format);
    resolve(handle, "worksheet_write_string", l.worksheet_write_string);
    resolve(handle, "worksheet_write_number", l.worksheet_write_number);
    resolve(handle, "worksheet_write_datetime", l.worksheet_write_datetime);
    resolve(handle, "worksheet_freeze_panes", l.worksheet_freeze_panes);
    resolve(handle, "worksheet_autofilter", l.worksheet_autofilter);
    resolve(handle, "worksheet_set_column", l.worksheet_set_column);
    resolve(handle, "lxw_strerror", l.lxw_strerror);
    return l;
}

} // namespace

const XlsxWriterLibrary &XlsxWriterLibrary::get()
{
    // A failed load is tried again at the next use.
    static std::optional<XlsxWriterLibrary> library;
    // Only a load that returns assigns the optional; a throw leaves it empty.
    if (!library)
        library = load();
    return *library;
}

} // namespace hvq
