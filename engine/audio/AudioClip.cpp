/*
 * Decodes WAV data to 16-bit samples and keeps the clips in one process-wide library behind a
 * mutex. Find answers from the name map, or searches the folders, decodes the file and stores the
 * result, failures included, as a map entry. LoadAll walks the same folders and sends each WAV
 * file's name through Find. AudioClipRef keeps its last answer, so repeated reads of an unchanged
 * name skip the lock and the lookup.
 */
#include "engine/audio/AudioClip.h"

#include "engine/data/AssetPath.h"
#include "engine/data/Quoted.h"
#include "engine/platform/Log.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace Engine {

namespace {

// Little-endian: bytes 44 AC 00 00 (hex) read as 44100. The top byte is widened to unsigned before
// the shift so that it cannot land in the sign bit of an int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The mutex guards all the fields. Clips are only ever appended, so a clip's id is also its index
// in the deque, and std::less<> lets the map be searched with a string_view.
struct Library {
    std::mutex mutex;
    std::deque<AudioClip> clips;                                  // stable addresses
    std::map<std::string, const AudioClip*, std::less<>> byName;  // null: reported missing
    std::vector<std::string> extraPaths;
    // The start value matches no real count, so the first LoadAll always runs.
    std::size_t loadedAllWith = SIZE_MAX;   // extraPaths.size() at the last LoadAll
};

Library& GetLibrary()
{
    static Library* library = new Library;   // clips outlive every static that may play them
    return *library;
}

std::vector<std::string> DefaultPaths()
{
    std::vector<std::string> paths;
    if (const char* env = std::getenv("FIVEFOLD_SOUNDS_DIR"); env && *env) {
        paths.emplace_back(env);
    }
    if (char* base = SDL_GetBasePath()) {
        const std::string dir = base;   // ends with a separator
        // SDL hands over ownership of the string, hence the copy and the free.
        SDL_free(base);
        paths.push_back(dir + "sounds");
        paths.push_back(dir + "../sounds");
    }
    return paths;
}

// False means the file could not be opened. An empty file reads as success with no bytes, and
// DecodeWav then turns it down.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

float AudioClip::Length() const
{
    if (sampleRate <= 0 || channels <= 0) return 0.0f;
    // Samples are interleaved, so divide by the channels first: 88200 stereo samples at 44100 Hz
    // last one second.
    return static_cast<float>(samples.size() / static_cast<std::size_t>(channels)) / static_cast<float>(sampleRate);
}

// Walks the chunks, remembers where the format and the samples lie, and checks both before it
// touches out, so a failed decode leaves out unchanged. The name and id are left to the caller.
bool DecodeWav(const std::uint8_t* data, std::size_t size, AudioClip& out, std::string& error)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    const std::uint8_t* fmt = nullptr;
    std::size_t fmtSize = 0;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmSize = 0;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        const std::size_t chunkSize = U32(chunk + 4);
        const std::size_t available = size - pos - 8;
        // A writer that streamed may leave the last size too large: take what is there.
        const std::size_t bodySize = chunkSize < available ? chunkSize : available;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            fmt = chunk + 8;
            fmtSize = bodySize;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcmSize = bodySize;
        }
        // The last chunk reaches the end of the data. Stopping here also keeps an oversized length
        // from being added to pos.
        if (chunkSize >= available) break;
        // RIFF pads chunks to an even length: a body of 5 bytes moves pos by 8 + 5 + 1 = 14.
        pos += 8 + chunkSize + (chunkSize & 1);
    }
    if (!fmt || fmtSize < 16) {
        error = "no format chunk";
        return false;
    }
    if (!pcm) {
        error = "no data chunk";
        return false;
    }
    const unsigned format = U16(fmt);
    const int channels = U16(fmt + 2);
    const std::uint32_t rate = U32(fmt + 4);
    const unsigned bits = U16(fmt + 14);
    const bool isFloat = format == 3;
    if ((format != 1 && !isFloat) || (isFloat && bits != 32)) {
        error = "only PCM and 32-bit float samples are supported";
        return false;
    }
    if (channels < 1 || channels > 2 || rate < 1000 || rate > 384000 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error = "unsupported channel count, rate or sample size";
        return false;
    }
    const std::size_t bytesPerSample = bits / 8;
    // The integer divisions drop an incomplete frame at the end: 11 bytes of 16-bit stereo give 5
    // samples, then 2 frames, so 4 samples are kept.
    const std::size_t count = pcmSize / bytesPerSample / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
    out.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = pcm + i * bytesPerSample;
        std::int32_t v = 0;
        if (isFloat) {
            float f;
            std::memcpy(&f, s, 4);
            // Only NaN differs from itself; it becomes silence, because converting it to an
            // integer is undefined. The clamp keeps the result within -32767 to 32767.
            f = f != f ? 0.0f : (f > 1.0f ? 1.0f : (f < -1.0f ? -1.0f : f));
            v = static_cast<std::int32_t>(f * 32767.0f);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
            // 32512.
            v = (static_cast<std::int32_t>(s[0]) - 128) << 8;
        } else {
            // Little-endian signed: keep the top 16 bits.
            v = static_cast<std::int16_t>(U16(s + bytesPerSample - 2));
        }
        out.samples[i] = static_cast<std::int16_t>(v);
    }
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    return true;
}

const AudioClip* AudioClips::Find(std::string_view name)
{
    if (name.empty()) return nullptr;
    Library& lib = GetLibrary();
    // Held through reading and decoding too, so two threads that ask for the same new name load it
    // once.
    std::lock_guard lock(lib.mutex);
    if (auto it = lib.byName.find(name); it != lib.byName.end()) {
        return it->second;
    }
    // Builds the list here instead of calling SearchPaths, which would lock the same mutex again.
    // Added folders come first.
    std::vector<std::string> paths = lib.extraPaths;
    for (std::string& p : DefaultPaths()) paths.push_back(std::move(p));

    const std::string key(name);
    std::vector<std::uint8_t> bytes;
    for (const std::string& folder : paths) {
        // Clip names come from authored data: never a file outside the sound folders.
        if (const std::string problem = AssetPathProblem(folder, key, ".wav"); !problem.empty()) {
            Log::Warning("Sound {}: {}", Quoted(key), problem);
            lib.byName[key] = nullptr;
            return nullptr;
        }
        const std::string file = folder + "/" + key + ".wav";
        // A file that cannot be opened here sends the search on to the next folder, whereas one
        // that opens but does not decode ends it.
        if (!ReadFile(file, bytes)) continue;
        AudioClip clip;
        std::string error;
        if (!DecodeWav(bytes.data(), bytes.size(), clip, error)) {
            Log::Warning("Sound {}: {}", file, error);
            lib.byName[key] = nullptr;
            return nullptr;
        }
        clip.name = key;
        // Taken before the append, so the first clip gets id 0.
        clip.id = static_cast<std::uint32_t>(lib.clips.size());
        const AudioClip* stored = &lib.clips.emplace_back(std::move(clip));
        lib.byName[key] = stored;
        return stored;
    }
    std::string looked;
    for (const std::string& p : paths) looked += (looked.empty() ? "" : ", ") + p;
    Log::Warning("Sound {} not found (looked in {})", Quoted(key), looked.empty() ? "no folder" : looked);
    lib.byName[key] = nullptr;
    return nullptr;
}

void AudioClips::LoadAll()
{
    {
        Library& lib = GetLibrary();
        std::lock_guard lock(lib.mutex);
        if (lib.loadedAllWith == lib.extraPaths.size()) {
            return;
        }
        lib.loadedAllWith = lib.extraPaths.size();
    }
    for (const std::string& folder : SearchPaths()) {
        std::error_code ec;
        // A folder that does not exist gives an empty walk through the error code.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.is_regular_file(ec) && entry.path().extension() == ".wav") {
                // Find searches by name from the first folder again, so a name present in two
                // folders still yields the first match.
                Find(entry.path().stem().string());
            }
        }
    }
}

void AudioClips::AddSearchPath(std::string folder)
{
    Library& lib = GetLibrary();
    std::lock_guard lock(lib.mutex);
    lib.extraPaths.push_back(std::move(folder));
}

std::vector<std::string> AudioClips::SearchPaths()
{
    Library& lib = GetLibrary();
    std::lock_guard lock(lib.mutex);
    std::vector<std::string> paths = lib.extraPaths;
    for (std::string& p : DefaultPaths()) paths.push_back(std::move(p));
    return paths;
}

const AudioClip* AudioClipRef::Get() const
{
    // Names change only when authored data is read or copied; compare to catch both.
    if (m_cachedName != m_Name) {
        m_cachedName = m_Name;
        m_cached = AudioClips::Find(m_Name);
    }
    return m_cached;
}

} // namespace Engine
