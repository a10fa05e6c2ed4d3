#pragma once

#include <memory>

class QPrinter;

namespace hvq
{

class TMainUniHVQForm;
namespace report
{
struct PageItem;
}

// The chart window's work: the current sample's marked results shown in it,
// and its chart printed or saved as pictures through the chart template of
// the report object.
class ChartController
{
public:
    explicit ChartController(TMainUniHVQForm &window);
    ~ChartController();

    // Shows the chart window with the current sample's marked results.
    void show();
    // Prints the chart page through the print dialog, or saves it as JPEG
    // pictures under the chart window's picture file. Errors go to the
    // standard error box; the chart window stays open.
    void print(bool toJpeg);
    // The chart as it is shown, into the template's chart object.
    void fillChartObject(report::PageItem &item) const;
    // The printer chart printing uses; it keeps the user's choices.
    QPrinter &printer();

private:
    TMainUniHVQForm &m_window;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace hvq
