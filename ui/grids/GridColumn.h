#pragma once

#include <QString>
#include <Qt>
#include <functional>

namespace hvq
{

class DataSet;

// The tag that makes a column's integer field show as a check box.
constexpr int kBooleanFieldTag = 4;

// One column of a data grid: the field it shows and how.
struct GridColumn {
    QString field;
    QString title;
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int tag = 0;
    // Display text of the field at a row (fieldIndex is the data set's
    // column of the field). Unset: the value as text.
    std::function<QString(const DataSet &set, int row, int fieldIndex)> text;
};

// Mark fields (tag 4) show as check boxes: empty shows no box, 0 an empty
// box, anything else a ticked one.
inline bool jvdbGrHresultsCheckIfBooleanField(const GridColumn &column)
{
    return column.tag == kBooleanFieldTag;
}

} // namespace hvq
