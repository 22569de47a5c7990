/*
 * Converts between preference-store values and typed ones. The overloads without a store pass the
 * shared instance to those that take one, where the conversion happens. A date is written as
 * decimal ticks and read back through a strict parse and a range check, and a failure in either
 * returns the caller's default.
 */
#include "src/core/StoredPrefs.h"

#include "engine/platform/PreferenceStore.h"

#include <charconv>
#include <string>

namespace Corekit {

DateTime DateTime::FromSystemClock(std::chrono::system_clock::time_point time)
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // The system clock counts from 1970, so its time is cut to whole 100 ns ticks and shifted by
    // UnixEpochTicks: one second after the epoch is 10,000,000 ticks and becomes
    // 621355968010000000.
    const auto sinceEpoch = std::chrono::duration_cast<Ticks>(time.time_since_epoch()).count();
    return FromTicks(UnixEpochTicks + sinceEpoch);
}

DateTime DateTime::UtcNow() { return FromSystemClock(std::chrono::system_clock::now()); }

std::chrono::system_clock::time_point DateTime::ToSystemClock() const
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(m_ticks - UnixEpochTicks)));
}

void StoredPrefs::SetBool(Engine::PreferenceStore& store, std::string_view key, bool value) { store.SetInt(key, value ? 1 : 0); }

bool StoredPrefs::GetBool(const Engine::PreferenceStore& store, std::string_view key, bool defaultValue)
{
    // The default goes through the same comparison as a stored integer, so a stored 2 reads false
    // even when the default is true.
    return store.GetInt(key, defaultValue ? 1 : 0) == 1;
}

void StoredPrefs::SetDateTime(Engine::PreferenceStore& store, std::string_view key, DateTime value)
{
    store.SetString(key, std::to_string(value.Ticks()));
}

DateTime StoredPrefs::GetDateTime(const Engine::PreferenceStore& store, std::string_view key, DateTime defaultValue)
{
    const std::string text = store.GetString(key, "");
    std::int64_t ticks = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;   // a leading plus sign is a valid decimal integer too
        // Without this test "+-5" would lose its plus and parse as -5.
        if (first != last && *first == '-') {
            return defaultValue;
        }
    }
    // from_chars stops quietly at the first character it cannot use, so "12x" is caught by end !=
    // last; a number too big for 64 bits is reported through error.
    const auto [end, error] = std::from_chars(first, last, ticks);
    if (text.empty() || error != std::errc() || end != last) {
        return defaultValue;
    }
    // Must come before FromTicks, which would clamp -5 to the first date instead of giving the
    // default.
    if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) {
        return defaultValue;   // a number, but no date: damaged or foreign data
    }
    return DateTime::FromTicks(ticks);
}

void StoredPrefs::SetBool(std::string_view key, bool value) { SetBool(Engine::PreferenceStore::Instance(), key, value); }

bool StoredPrefs::GetBool(std::string_view key, bool defaultValue)
{
    return GetBool(Engine::PreferenceStore::Instance(), key, defaultValue);
}

void StoredPrefs::SetDateTime(std::string_view key, DateTime value)
{
    SetDateTime(Engine::PreferenceStore::Instance(), key, value);
}

DateTime StoredPrefs::GetDateTime(std::string_view key, DateTime defaultValue)
{
    return GetDateTime(Engine::PreferenceStore::Instance(), key, defaultValue);
}

} // namespace Corekit
