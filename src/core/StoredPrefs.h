#pragma once
// StoredPrefs: bool and date-time values over the preference store.
//
//   StoredPrefs::SetBool("IsFirstPerson", true);          // stored as the integer 1
//   bool firstPerson = StoredPrefs::GetBool("IsFirstPerson", false);
//   StoredPrefs::SetDateTime("LastBonus", DateTime::UtcNow());
//
// A bool is true exactly when the stored integer is 1 (a stored 2 reads false). A date-time is
// kept as its tick count (100 ns since 0001-01-01) in decimal; a value that is not a decimal
// 64-bit integer, or that lies outside the calendar's range, reads as the default.
// Every function has an overload taking the store to use; the others use the game's store.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace Engine {
class PreferenceStore;
}

namespace Corekit {

// A point in time as a tick count: 100-nanosecond intervals since 0001-01-01 00:00 (UTC when
// made from the system clock).
class DateTime {
public:
    static constexpr std::int64_t MinTicks = 0;
    static constexpr std::int64_t MaxTicks = 3155378975999999999;     // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621355968000000000; // 1970-01-01

    constexpr DateTime() = default;
    // Clamped into [MinTicks, MaxTicks].
    static constexpr DateTime FromTicks(std::int64_t ticks)
    {
        DateTime d;
        d.m_ticks = ticks < MinTicks ? MinTicks : (ticks > MaxTicks ? MaxTicks : ticks);
        return d;
    }
    static DateTime FromSystemClock(std::chrono::system_clock::time_point time);
    static DateTime UtcNow();

    constexpr std::int64_t Ticks() const { return m_ticks; }
    std::chrono::system_clock::time_point ToSystemClock() const;

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    std::int64_t m_ticks = 0;
};

class StoredPrefs {
public:
    StoredPrefs() = delete;

    static void SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetDateTime(std::string_view key, DateTime value);
    static DateTime GetDateTime(std::string_view key, DateTime defaultValue);

    static void SetBool(Engine::PreferenceStore& store, std::string_view key, bool value);
    static bool GetBool(const Engine::PreferenceStore& store, std::string_view key, bool defaultValue);
    static void SetDateTime(Engine::PreferenceStore& store, std::string_view key, DateTime value);
    static DateTime GetDateTime(const Engine::PreferenceStore& store, std::string_view key, DateTime defaultValue);
};

} // namespace Corekit
