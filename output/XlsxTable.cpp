/*
 * Writes a results table as an XLSX workbook with two sheets, results and samples, through the
 * writer library returned by lxw(). The constructor reserves a hidden temporary file beside the
 * target, giving it the mode the target would get. begin() then opens the workbook on that file in
 * constant-memory mode, adds the formats and writes each sheet's bold, frozen heading row.
 * addResult and addSample each write one row, left to right, while the Sheet tracks every column's
 * widest content. commit() adds autofilters and column widths, closes the workbook (which writes
 * the file), syncs it to disk and renames it over the target. Until then discard(), also run by
 * the destructor, removes the temporary file and leaves the target untouched.
 */
#include "output/XlsxTable.h"

#include "output/XlsxWriterLibrary.h"
#include "platform/ExportFile.h"
#include "platform/lang/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvq
{

namespace
{

// Widths in characters: a cell is never narrower than its heading, nor
// wider than this.
constexpr int kMaxWidth = 60;
constexpr int kTimeWidth = 16; // dd.mm.yyyy hh:mm
constexpr int kMoistureUnitWidth = 2;
constexpr int kTemperatureUnitWidth = 3;

// Only read and write bits are mapped, and owner bits are also given as user bits. Example: mode
// 0644 gives ReadOwner, WriteOwner, ReadGroup and ReadOther, plus ReadUser and WriteUser.
QFileDevice::Permissions fromMode(mode_t mode)
{
    QFileDevice::Permissions p;
    const std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner},
        {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto &[bit, permission] : bits)
        if (mode & bit)
            p |= permission;
    if (p & QFileDevice::ReadOwner)
        p |= QFileDevice::ReadUser;
    if (p & QFileDevice::WriteOwner)
        p |= QFileDevice::WriteUser;
    return p;
}

const XlsxWriterLibrary &lxw()
{
    return XlsxWriterLibrary::get();
}

QString systemReason()
{
    // Reads errno, so it must be called straight after the failing call.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes the file's data, then its folder entry, durable.
bool syncToDisk(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno; restoring it lets systemReason report why fsync failed.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return synced;
}

void syncFolder(const QString &path)
{
    // Best effort: the rename is done, the folder's entry follows.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

XlsxTable::XlsxTable(const QString &fileName, const ResultsTableTexts &texts) : m_fileName(fileName)
{
    lxw(); // the library first: without it nothing is begun
    const QFileInfo info(fileName);
    // The folder is checked first, so a missing folder is reported as such rather than as a
    // failure to create the temporary file.
    if (!info.absoluteDir().exists())
        fail(messageText(msg::kFolderMissing).arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.isDir())
        fail(messageText(msg::kIsAFolder));
    {
        // A name of our own beside the target, so that the rename stays on
        // one file system; the writer fills it when the workbook closes.
        QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                               QStringLiteral(".XXXXXX"));
        // Kept after reserve goes out of scope: the workbook is written to this path later, and
        // removing it is discard's job.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            fail(reserve.errorString());
        m_temporary = reserve.fileName();
        // The mode a file written in place would get: the old file's, or the
        // default one under the umask (a temporary file is private).
        QFileDevice::Permissions mode = QFile::permissions(fileName);
        // With no old file, umask(0) reads the mask and the next call restores it. A mask of 022
        // gives 0666 & ~022 = 0644.
        if (!info.exists()) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = fromMode(0666 & ~mask);
        }
        reserve.setPermissions(mode);
    }
    // A throwing constructor runs no destructor, so the temporary file and any opened workbook are
    // removed here.
    try {
        begin(texts);
    } catch (...) {
        discard();
        throw;
    }
}

void XlsxTable::begin(const ResultsTableTexts &texts)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a very long table may pass 4 GB unpacked
    // The library takes the path as local 8-bit bytes, the same encoding the later rename uses.
    const QByteArray temporary = QFile::encodeName(m_temporary);
    m_workbook = lxw().workbook_new_opt(temporary.constData(), &options);
    if (!m_workbook)
        fail(messageText(msg::kWorkbookNotCreated));

    m_bold = lxw().workbook_add_format(m_workbook);
    m_moisture = lxw().workbook_add_format(m_workbook);
    m_temperature = lxw().workbook_add_format(m_workbook);
    m_time = lxw().workbook_add_format(m_workbook);
    // A null format from the library is reported as out of memory.
    if (!m_bold || !m_moisture || !m_temperature || !m_time)
        fail(messageText(msg::kOutOfMemory));
    lxw().format_set_bold(m_bold);
    lxw().format_set_num_format(m_moisture, kMoistureFormat);
    lxw().format_set_num_format(m_temperature, kTemperatureFormat);
    lxw().format_set_num_format(m_time, kTimeFormat);

    const QByteArray results = texts.resultsSheet.toUtf8();
    const QByteArray samples = texts.samplesSheet.toUtf8();
    m_results.sheet = lxw().workbook_add_worksheet(m_workbook, results.constData());
    m_samples.sheet = lxw().workbook_add_worksheet(m_workbook, samples.constData());
    // A null sheet means the library refused a name; both names are quoted, since either may be
    // the refused one.
    if (!m_results.sheet || !m_samples.sheet)
        fail(messageText(msg::kSheetNameRefused).arg(texts.resultsSheet, texts.samplesSheet));
    heading(m_results, texts.resultHeadings);
    heading(m_samples, texts.sampleHeadings);
}

XlsxTable::~XlsxTable()
{
    discard();
}

void XlsxTable::discard() noexcept
{
    if (m_workbook) {
        // Closing is the only way to free the workbook; what it writes goes
        // with the temporary file.
        lxw().workbook_close(m_workbook);
        m_workbook = nullptr;
    }
    // After a successful commit both members are empty, so the destructor leaves the renamed file
    // alone. After a failed commit the temporary file is still named here and is removed.
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
}

void XlsxTable::fail(const QString &reason) const
{
    throw FileWriteError(m_fileName, reason);
}

void XlsxTable::check(int error, const char *what) const
{
    // Turns a library error code into a FileWriteError whose reason is the step name, a colon and
    // the library's own text.
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("%1: %2").arg(
            QLatin1String(what),
            QString::fromUtf8(lxw().lxw_strerror(static_cast<lxw_error>(error)))));
}

void XlsxTable::heading(Sheet &sheet, const QStringList &titles)
{
    // One width per heading, starting at the title's length plus 3: "Sample" gives 9.
    sheet.widths.fill(0, titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        const QByteArray title = titles[c].toUtf8();
        check(lxw().worksheet_write_string(sheet.sheet, 0, static_cast<lxw_col_t>(c),
                                           title.constData(), m_bold),
              "heading");
        // Room for the autofilter's button beside the heading.
        sheet.widths[c] = static_cast<int>(titles[c].size()) + 3;
    }
    // Row 0 stays in view while scrolling; data rows start at row 1.
    lxw().worksheet_freeze_panes(sheet.sheet, 1, 0);
    sheet.rows = 1;
}

void XlsxTable::text(Sheet &sheet, int column, const QString &value)
{
    // An empty text leaves the cell blank and the width unchanged.
    if (value.isEmpty())
        return;
    const QByteArray bytes = value.toUtf8();
    check(lxw().worksheet_write_string(sheet.sheet, static_cast<lxw_row_t>(sheet.rows),
                                       static_cast<lxw_col_t>(column), bytes.constData(), nullptr),
          "text cell");
    // The widest line of a text with line breaks.
    int widest = 0;
    // For example "ab\ncdef" counts 4, not 7.
    for (const QStringView line : QStringView(value).split(QLatin1Char('\n')))
        widest = std::max(widest, static_cast<int>(line.size()));
    sheet.widths[column] = std::max(sheet.widths[column], widest);
}

void XlsxTable::integer(Sheet &sheet, int column, qint64 value)
{
    check(lxw().worksheet_write_number(sheet.sheet, static_cast<lxw_row_t>(sheet.rows),
                                       static_cast<lxw_col_t>(column), static_cast<double>(value),
                                       nullptr),
          "number cell");
    // The width is the number of printed digits, minus sign included: -123 counts 4.
    sheet.widths[column] =
        std::max(sheet.widths[column], static_cast<int>(QString::number(value).size()));
}

void XlsxTable::decimal(Sheet &sheet, int column, const std::optional<double> &value,
                        lxw_format *format, int unitWidth)
{
    if (!value)
        return;
    check(lxw().worksheet_write_number(sheet.sheet, static_cast<lxw_row_t>(sheet.rows),
                                       static_cast<lxw_col_t>(column), *value, format),
          "number cell");
    // The width is the value with one decimal plus room for the unit: 12.34 gives "12.3", so 4 + 2
    // = 6 for moisture.
    const int width = static_cast<int>(QString::number(*value, 'f', 1).size()) + unitWidth;
    sheet.widths[column] = std::max(sheet.widths[column], width);
}

void XlsxTable::time(Sheet &sheet, int column, const QDateTime &value)
{
    if (!value.isValid())
        return;
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds go into the seconds as a fraction: 12 s 500 ms becomes 12.5.
    lxw_datetime at{d.year(), d.month(),  d.day(),
                    t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(lxw().worksheet_write_datetime(sheet.sheet, static_cast<lxw_row_t>(sheet.rows),
                                         static_cast<lxw_col_t>(column), &at, m_time),
          "date cell");
    sheet.widths[column] = std::max(sheet.widths[column], kTimeWidth);
}

void XlsxTable::addResult(const ResultsTableRow &row)
{
    // Column numbers must follow the order of resultHeadings. A missing value leaves its cell
    // blank, but the row is still counted.
    Sheet &s = m_results;
    text(s, 0, row.meter);
    integer(s, 1, row.sample);
    integer(s, 2, row.speciesCode);
    text(s, 3, row.species);
    text(s, 4, row.name);
    time(s, 5, row.measuredAt);
    decimal(s, 6, row.moisture, m_moisture, kMoistureUnitWidth);
    decimal(s, 7, row.temperature, m_temperature, kTemperatureUnitWidth);
    // The marks are written as the numbers 1 or 0.
    integer(s, 8, row.sampleMarked ? 1 : 0);
    integer(s, 9, row.resultMarked ? 1 : 0);
    ++s.rows;
}

void XlsxTable::addSample(const SampleSummary &sample)
{
    Sheet &s = m_samples;
    text(s, 0, sample.meter);
    integer(s, 1, sample.sample);
    text(s, 2, sample.species);
    text(s, 3, sample.name);
    integer(s, 4, sample.results);
    time(s, 5, sample.firstMeasured);
    time(s, 6, sample.lastMeasured);
    decimal(s, 7, sample.lastMoisture, m_moisture, kMoistureUnitWidth);
    decimal(s, 8, sample.meanMoisture, m_moisture, kMoistureUnitWidth);
    decimal(s, 9, sample.minMoisture, m_moisture, kMoistureUnitWidth);
    decimal(s, 10, sample.maxMoisture, m_moisture, kMoistureUnitWidth);
    decimal(s, 11, sample.meanTemperature, m_temperature, kTemperatureUnitWidth);
    ++s.rows;
}

void XlsxTable::finishSheet(Sheet &sheet)
{
    const auto lastColumn = static_cast<lxw_col_t>(sheet.widths.size() - 1);
    // The filter spans the heading and every written row: with three data rows, rows is 4 and the
    // range ends at row 3.
    check(lxw().worksheet_autofilter(sheet.sheet, 0, 0, static_cast<lxw_row_t>(sheet.rows - 1),
                                     lastColumn),
          "autofilter");
    // Each column gets its widest content plus one, capped at kMaxWidth, so a width of 59 or more
    // becomes 60.
    for (int c = 0; c < sheet.widths.size(); ++c)
        check(lxw().worksheet_set_column(sheet.sheet, static_cast<lxw_col_t>(c),
                                         static_cast<lxw_col_t>(c),
                                         std::min(sheet.widths[c] + 1, kMaxWidth), nullptr),
              "column width");
}

void XlsxTable::commit()
{
    finishSheet(m_results);
    finishSheet(m_samples);
    // m_workbook is cleared before closing, so a failed close is not followed by a second close in
    // discard(); the temporary file is still removed there.
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr;
    check(lxw().workbook_close(workbook), "saving the workbook");
    // The data is flushed before the rename, so after a crash the target name never points at a
    // partly written file.
    if (!syncToDisk(m_temporary))
        fail(systemReason());
    const QByteArray from = QFile::encodeName(m_temporary);
    const QByteArray to = QFile::encodeName(m_fileName);
    // Both paths are in one folder, so the rename replaces the target in one step.
    if (std::rename(from.constData(), to.constData()) != 0)
        fail(systemReason());
    // Cleared at once, so that discard() no longer removes anything; the folder sync after it does
    // not throw.
    m_temporary.clear();
    syncFolder(QFileInfo(m_fileName).absolutePath());
}

} // namespace hvq
