#pragma once

// Build-time registry: every source unit records the date and time it was
// compiled during static start-up, so a program can report its newest part.

struct BuildTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator<(const BuildTime &other) const;
    bool operator==(const BuildTime &other) const;
    bool operator>(const BuildTime &other) const { return other < *this; }
};

// Parses the compiler's __DATE__ ("Mar  1 2017") and __TIME__ ("13:42:11")
// texts and appends the record; unreadable fields are 0. Always true.
__attribute__((visibility("default"))) bool registerBuildTime(const char *dateText, const char *timeText);

// The newest registered record (the earliest registered among equals);
// all zeros when nothing was registered.
__attribute__((visibility("default"))) BuildTime latestBuildTime();

// How many records were registered; one per source unit of the program.
__attribute__((visibility("default"))) int buildTimeCount();
