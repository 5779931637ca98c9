// mxsettings.cpp: the output formats, the settings file, the device
// profiles, the probe of the device's highest level and the buffer size.
//
// The settings file is the settings module's file name ending in "INI"
// (none without a module or for a name of four characters or fewer).  Its
// section "Sound" sets the limits; a level's profile is the table's row
// for the device (or the "Default Sound" row and its section), then the
// sections named by the level's prefix and the device, then "Override".
#include <cstring>

#include "mxcontext.h"
#include "win16/memory.h"
#include "win16/module.h"
#include "win16/profile.h"
#include "win16/resource.h"

namespace {

constexpr PCMWAVEFORMAT pcm(WORD channels, DWORD rate, WORD bits) {
  const WORD align = static_cast<WORD>(channels * bits / 8);
  return {{WAVE_FORMAT_PCM, channels, rate, rate * align, align}, bits};
}

HINSTANCE g_settingsModule = 0;
HINSTANCE g_library = 0;

constexpr const char *kPrefixes[kMixLevels] = {"Low Mono ", "Low ", "High "};
constexpr const char *kProfileKeys[] = {"MixBufferMs",    "MixBufferBytes",     "MixBufferCount", "MixServiceMode",
                                        "MixIntPeriodMs", "MixIntResolutionMs", "MixPlayMode"};
constexpr const char kDefaultDevice[] = "Default Sound";
constexpr const char kSoundSection[] = "Sound";
constexpr UINT kProfileResource = 100;
constexpr WORD kMaxBufferBytes = 65500;

// The settings file's DOS path, empty when there is none.
void settingsFile(char (&path)[260]) {
  path[0] = '\0';
  if (g_settingsModule == 0) return;
  const INT16 n = GetModuleFileName(g_settingsModule, path, sizeof path);
  if (n <= 4) {
    path[0] = '\0';
    return;
  }
  std::memcpy(path + n - 3, "INI", 3);
}

UINT readInt(const char *section, const char *key, UINT fallback, const char *file) {
  if (file[0] == '\0') return fallback;
  return GetPrivateProfileInt(section, key, static_cast<INT16>(fallback), file);
}

// The device's product name, "/1" after a Windows Sound System driver
// before version 2.0; empty when its capabilities cannot be read.
void deviceName(UINT device, char (&name)[MAXPNAMELEN + 3]) {
  WAVEOUTCAPS caps;
  name[0] = '\0';
  if (waveOutGetDevCaps(device, &caps, sizeof caps) != MMSYSERR_NOERROR) return;
  std::memcpy(name, caps.szPname, MAXPNAMELEN);
  name[MAXPNAMELEN] = '\0';
  if (std::strcmp(name, "Windows Sound System Playback") == 0 && caps.vDriverVersion < 0x200)
    std::strcat(name, "/1");
}

// The table row of (level, name) in resource data 100; false when none.
bool findRow(WORD level, const char *name, MixProfile &out) {
  HRSRC found = FindResource(g_library, MAKEINTRESOURCE(kProfileResource), RT_RCDATA);
  if (found == 0) return false;
  const DWORD size = SizeofResource(g_library, found);
  HGLOBAL loaded = LoadResource(g_library, found);
  const BYTE *data = static_cast<const BYTE *>(LockResource(loaded));
  bool hit = false;
  for (DWORD at = 0; data != nullptr && at + 2 <= size && !hit;) {
    WORD rowLevel;
    std::memcpy(&rowLevel, data + at, 2);
    if (rowLevel == 0xFFFF) break;
    const char *rowName = reinterpret_cast<const char *>(data + at + 2);
    const DWORD nameBytes = static_cast<DWORD>(strnlen(rowName, size - at - 2)) + 1;
    const DWORD values = (at + 2 + nameBytes + 1) & ~1UL;
    if (values + sizeof out.words > size) break;
    if (rowLevel == level && std::strcmp(rowName, name) == 0) {
      std::memcpy(out.words, data + values, sizeof out.words);
      hit = true;
    }
    at = values + sizeof out.words;
  }
  if (data != nullptr) GlobalUnlock(loaded);
  FreeResource(loaded);
  return hit;
}

void applySection(WORD level, const char *name, MixProfile &p, const char *file) {
  char section[64];
  std::strcpy(section, kPrefixes[level]);
  std::strcat(section, name);
  for (unsigned k = 0; k < sizeof kProfileKeys / sizeof *kProfileKeys; ++k)
    p.words[k] = static_cast<WORD>(readInt(section, kProfileKeys[k], p.words[k], file));
  if (p.words[MIX_OPT_BUFFER_COUNT] > kMixBuffers) p.words[MIX_OPT_BUFFER_COUNT] = kMixBuffers;
}

void buildDeviceProfiles(MixerContext *m, const char *device, const char *file) {
  for (WORD level = 0; level < kMixLevels; ++level) {
    MixProfile &p = m->profiles[level];
    p = MixProfile{};
    if (!findRow(level, device, p)) {
      findRow(level, kDefaultDevice, p);
      applySection(level, kDefaultDevice, p, file);
    }
    applySection(level, device, p, file);
    applySection(level, "Override", p, file);
  }
}

bool deviceTakes(const MixerContext *m, WORD level) {
  return waveOutOpen(nullptr, m->waveDevice, &kMixFormats[level].pcm.wf, 0, 0, WAVE_FORMAT_QUERY) ==
         MMSYSERR_NOERROR;
}

}  // namespace

const MixFormat kMixFormats[kMixLevels] = {
    {1, 1, pcm(1, 22050, 8)},
    {1, 1, pcm(2, 22050, 8)},
    {2, 2, pcm(2, 44100, 16)},
};

void mix_SetSettingsModule(HINSTANCE module) { g_settingsModule = module; }
void mix_SetLibraryInstance(HINSTANCE instance) { g_library = instance; }

void mix_ReadSettings(MixerContext *m) {
  char file[260];
  settingsFile(file);
  UINT channels = readInt(kSoundSection, "MixMaxChannels", 4, file);
  m->channelCount = static_cast<WORD>(channels > kMixChannels ? kMixChannels : channels == 0 ? 1 : channels);
  UINT device = readInt(kSoundSection, "MixWaveDevice", 0, file);
  WAVEOUTCAPS caps;
  if (waveOutGetDevCaps(device, &caps, sizeof caps) != MMSYSERR_NOERROR) device = 0;
  m->waveDevice = static_cast<WORD>(device);
  m->deferredRelease = readInt(kSoundSection, "MixDeferredRelease", 1, file) != 0;
  const UINT fidelity = readInt(kSoundSection, "MixMaxFidelity", 99, file);
  m->fidelityFixed = fidelity <= 2;

  char name[MAXPNAMELEN + 3];
  deviceName(m->waveDevice, name);
  buildDeviceProfiles(m, name, file);

  WORD level = m->fidelityFixed ? static_cast<WORD>(fidelity) : 2;
  while (level > 0 && !deviceTakes(m, level)) --level;
  m->highestFidelity = level;
  mix_UseLevel(m, level);
}

void mix_UseLevel(MixerContext *m, WORD level) {
  m->fidelity = level;
  m->outputFormat = m->formats[level].pcm;
  m->options = m->profiles[level];
}

WORD mix_LevelForSound(const MixerContext *m, const MixSound *s) {
  for (WORD level = 0; level <= m->highestFidelity; ++level) {
    const PCMWAVEFORMAT &f = m->formats[level].pcm;
    if (f.wf.nSamplesPerSec >= s->desc.samplesPerSec && f.wf.nChannels >= s->desc.channels &&
        f.wBitsPerSample >= s->desc.bitsPerSample)
      return level;
  }
  return m->highestFidelity;
}

void mix_ComputeBufferSize(MixerContext *m) {
  const WORD *o = m->options.words;
  uint64_t size = o[MIX_OPT_BUFFER_BYTES];
  if ((o[MIX_OPT_SERVICE_MODE] != kModeCallback && o[MIX_OPT_BUFFER_MS] != 0) || size == 0)
    size = uint64_t{o[MIX_OPT_BUFFER_MS]} * m->outputFormat.wf.nSamplesPerSec * m->outputFormat.wf.nBlockAlign / 1000;
  if (size > kMaxBufferBytes) size = kMaxBufferBytes;
  size &= ~uint64_t{1023};
  m->bufferSize = size == 0 ? 1024 : static_cast<DWORD>(size);
  m->bufferSamples = static_cast<WORD>(m->bufferSize / m->formats[m->fidelity].bytesPerSample);
}
