#pragma once

namespace hvq
{

// Meter times are plain wall-clock times. Qt reads database TIMESTAMPs as
// local QDateTime, and a wall-clock time inside a daylight-saving gap would
// read back invalid. Pinning the process's zone to the current UTC offset,
// without transitions, keeps every wall-clock time valid while the engine's
// CURRENT_TIMESTAMP still gives the local time of day. Call once, first thing
// in main, before any thread starts.
void pinLocalTimeZoneToCurrentOffset();

} // namespace hvq
