#pragma once

#include <QByteArray>

namespace hvq::test
{

// A meter's history reply of `count` records with the final "*": distinct
// times two minutes apart from 1 Aug 2024 06:00, 100 sample numbers and 12
// species in turn, moisture 10.0 to 19.9 %, 5.0 °C.
QByteArray syntheticHistory(int count);

} // namespace hvq::test
