/*
 * Derives Windows attribute bits and file times from ZIP record fields with plain arithmetic. A
 * DOS stamp is split into its fields, checked against the calendar, turned into a day count since
 * 1970 and then into 100-ns ticks since 1601. Unix second counts from a "UT" extra block take the
 * same tick conversion, and fileTimeFromTicks splits the 64-bit count into the low and high words
 * of FileTime. applyExtendedTimestamp only overwrites the times whose flag is set and whose slot
 * fits inside the field.
 */
#include "unzip/item_record.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 (the file-time origin) to 1970-01-01.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

FileTime fileTimeFromTicks(int64_t ticks) {
    uint64_t t = static_cast<uint64_t>(ticks);
    return FileTime{static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32)};
}

bool isLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t daysInMonth(int32_t year, int32_t month) {
    static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12 for the table index; dosStampToFileTime checks that before calling.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
// Counts whole 400-year eras from 1 March 0000 so that leap days fall at the
// end of each counted year.
int64_t daysSince1970(int32_t year, int32_t month, int32_t day) {
    // January and February count as months 10 and 11 of the previous year. Example 1970-01-01: y
    // 1969, era 4, yearOfEra 369, monthFromMarch 10, dayOfYear 306, dayOfEra 134685+92-3+306 =
    // 135080, and 584388+135080-719468 = 0.
    int64_t y = month <= 2 ? year - 1 : year;
    // Rounds down for negative years, so that era*400 never exceeds y and yearOfEra stays 0..399.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yearOfEra = y - era * 400;                                    // 0..399
    int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;           // 0..11
    int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;         // 0..365
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;  // 719468: days from 0000-03-01 to 1970-01-01
}

}  // namespace

uint32_t mapExternalAttributes(uint32_t external) {
    uint32_t attributes = kAttributeNormal;
    // Bit 30 is the Unix directory type bit (040000 shifted up 16) and 0x10 the DOS folder bit;
    // either one gives folder plus normal.
    if ((external & (1u << 30)) || (external & 0x10)) attributes = kAttributeFolder | kAttributeNormal;
    if (external & 0x20) attributes |= kAttributeArchive;
    if (external & 0x02) attributes |= kAttributeHidden;
    // Bit 23 is the Unix owner-write bit (0200 shifted up 16); when it is clear, as with an upper
    // half of zero, the item is read-only.
    if (!(external & (1u << 23)) || (external & 0x01)) attributes |= kAttributeReadOnly;
    if (external & 0x04) attributes |= kAttributeSystem;
    return attributes;
}

bool dosStampToFileTime(uint32_t dosStamp, FileTime* time) {
    // Layout: year-1980 in bits 25-31 (so at most 2107), month 21-24, day 16-20, hour 11-15,
    // minute 5-10, seconds halved in 0-4.
    int32_t year = static_cast<int32_t>(dosStamp >> 25) + 1980;
    int32_t month = static_cast<int32_t>(dosStamp >> 21) & 0x0F;
    int32_t day = static_cast<int32_t>(dosStamp >> 16) & 0x1F;
    int32_t hour = static_cast<int32_t>(dosStamp >> 11) & 0x1F;
    int32_t minute = static_cast<int32_t>(dosStamp >> 5) & 0x3F;
    int32_t second = static_cast<int32_t>(dosStamp & 0x1F) * 2;
    // E.g. 30 February, hour 24, or a seconds field of 30 (60 s) is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        *time = FileTime{0, 0};
        return false;
    }
    // Example: 1980-01-01 00:00:00 is 3652 days, so 315532800 seconds, and
    // (315532800+11644473600)*10^7 = 119600064000000000 ticks.
    int64_t seconds = daysSince1970(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    *time = fileTimeFromTicks((seconds + kSecondsFrom1601To1970) * kTicksPerSecond);
    return true;
}

FileTime unixSecondsToFileTime(int32_t seconds) {
    // Widened to 64 bits before the offset is added, so every int32 count fits; 0 gives
    // 116444736000000000 ticks.
    return fileTimeFromTicks((static_cast<int64_t>(seconds) + kSecondsFrom1601To1970) *
                             kTicksPerSecond);
}

void applyExtendedTimestamp(const uint8_t* extra, uint32_t length, FileTime* writeTime,
                            FileTime* accessTime, FileTime* creationTime) {
    // A field of 4 bytes or less cannot hold a block header together with a flags byte.
    if (!extra || length <= 4) return;
    // Blocks: a 2-byte identifier, a 2-byte little-endian data size, the data.
    for (uint32_t block = 0; block + 4 < length; block += 4 + readLe16(extra + block + 2)) {
        if (extra[block] != 'U' || extra[block + 1] != 'T') continue;
        uint8_t flags = extra[block + 4];
        FileTime* targets[3] = {writeTime, accessTime, creationTime};
        // Slots follow the flags byte in bit order, one per set bit: flags 5 puts the write time
        // at block+5 and the creation time at block+9.
        uint32_t slot = block + 5;
        for (int bit = 0; bit < 3; ++bit) {
            if (!(flags & (1u << bit))) continue;
            if (slot + 4 > length) break;  // this and any later slot lie beyond the field
            *targets[bit] = unixSecondsToFileTime(static_cast<int32_t>(readLe32(extra + slot)));
            slot += 4;
        }
        // Returns after the first "UT" block even when it carried no usable time.
        return;
    }
}
