#pragma once

// The fixed times of the connection singleton, as fields so that tests can
// shorten them; the defaults are the production values.
struct CorbaTimings
{
    int cycleMs = 500;              // control cycle sleep
    int connectTimeoutMs = 5000;    // ORB client connect time-out
    int callTimeoutMs = 10000;      // ORB client call time-out
    int scanPeriodSeconds = 30;     // idle connection scans, both directions
    int joinTimeoutMs = 20000;      // waiting for a thread to end
};
