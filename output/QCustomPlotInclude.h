#pragma once

// The chart component's header uses Qt's plain keywords, which this program
// switches off (QT_NO_KEYWORDS); they are lent to it for the include only.
#ifndef signals
#define signals Q_SIGNALS
#define HVQ_LENT_SIGNALS
#endif
#ifndef foreach
#define foreach Q_FOREACH
#define HVQ_LENT_FOREACH
#endif

#include <qcustomplot.h>

#ifdef HVQ_LENT_SIGNALS
#undef signals
#undef HVQ_LENT_SIGNALS
#endif
#ifdef HVQ_LENT_FOREACH
#undef foreach
#undef HVQ_LENT_FOREACH
#endif
