// sndplay.cpp: SNDPLAY's entry points: the module start, initialise and
// shutdown with the group registry, the instances made from their page
// attributes, their windows, saved data and printing, the streams that
// deliver every sound as a local file, and the window procedure.
//
// The module state is the group registry, the window list (every instance
// with a window, in the order they got one) and the anonymous-group
// counter.  Instance records come from the host's allocator.
#include "plugglue/qxglue.h"
#include "sndarrive.h"
#include "sndconsole.h"
#include "snddiag.h"
#include "sndgroup.h"
#include "sndinst.h"
#include "sndplayers.h"
#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/message.h"
#include "win16/msgbox.h"
#include "win16/paint.h"

#include <cstring>
#include <new>

namespace snd {

namespace {

// Turns the host's calls into work on instances and their groups. QXP_New builds an instance from
// its attributes and joins it to a group, QXP_SetWindow puts WindowProc in front of its window's
// procedure, and QXP_StreamAsFile has a group-master instance make the player its group shares.
// WindowProc then carries wave-device notices to that player. LibMain must have stored the module,
// and QXP_Initialize made the registry, before instances arrive; QXP_Destroy undoes an instance's
// ties before its memory goes back to the host.
constexpr char kFiller[] = "!fdsa!&&^!!! __\\+//--()*^%____";
static_assert(sizeof kFiller - 1 == 30, "the anonymous group name's filler");
constexpr char kMasterVolumeName[] = "_MasterVolume";
constexpr char kSavedText[] = "aSavedInstanceDataBlock";
static_assert(sizeof kSavedText == 24, "the saved data block");
constexpr int32_t kWriteReady = 0x0FFFFFFF;

HINSTANCE g_module = 0;
GroupRegistry *g_registry = nullptr;
AudioInstance *g_windowList = nullptr;
uint16_t g_anonymousGroups = 0;
InstanceHooks g_hooks;

// Null for a handle without an instance, as after QXP_Destroy; the entry points test for that.
AudioInstance *InstanceOf(QXP *qxp) { return qxp != nullptr ? static_cast<AudioInstance *>(qxp->pdata) : nullptr; }

// Stores the window even when the instance is already listed, so a second window does not make a
// second entry. New entries go to the end, which keeps the list in order of arrival.
void EnterWindowList(AudioInstance *instance, HWND window) {
  instance->window = window;
  AudioInstance **link = &g_windowList;
  for (; *link != nullptr; link = &(*link)->nextInWindowList)
    if (*link == instance) return;
  instance->nextInWindowList = nullptr;
  *link = instance;
}

void LeaveWindowList(AudioInstance *instance) {
  for (AudioInstance **link = &g_windowList; *link != nullptr; link = &(*link)->nextInWindowList)
    if (*link == instance) {
      *link = instance->nextInWindowList;
      return;
    }
}

CTovSoundPlayer *PlayerOf(const AudioInstance *instance) {
  return instance->group != nullptr ? instance->group->Player() : nullptr;
}

// The console's hook comes first and can end the handling. Otherwise a finished wave buffer is
// reported to the group's player, and the message still goes on to the procedure the window had
// before.
LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AudioInstance *instance = InstanceOfWindow(hwnd);
  if (instance == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  if (LRESULT result = 0; g_hooks.message != nullptr && g_hooks.message(instance, message, wParam, lParam, &result))
    return result;
  if (message == MM_WOM_DONE) {
    if (CTovSoundPlayer *player = PlayerOf(instance))
      player->OnWOMDone(message, wParam, reinterpret_cast<WAVEHDR *>(static_cast<uintptr_t>(lParam)));
  }
  return CallWindowProc(instance->previousProc, hwnd, message, wParam, lParam);
}

void Subclass(AudioInstance *instance, HWND window) {
  // SetWindowLong returns the procedure it replaces; it is kept for WindowProc to pass messages on
  // to and for Unsubclass to put back.
  instance->previousProc =
      reinterpret_cast<WNDPROC>(SetWindowLong(window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(&WindowProc))));
  EnterWindowList(instance, window);
}

void Unsubclass(AudioInstance *instance) {
  if (instance->window != 0 && instance->previousProc != nullptr)
    SetWindowLong(instance->window, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<uintptr_t>(instance->previousProc)));
}

// ---- Page attributes ----

bool Is(const CTovString &text, const char *what) { return text.CompareNoCase(what) == 0; }

// The value is a copy, so cutting off the '%' leaves the attribute alone. "50%" gives 50 * 65535 /
// 100 = 32767 and "100" gives 65535; text that is no number keeps the volume as it was.
void SetVolumeFrom(AudioInstance *instance, CTovString value) {
  if (value.Length() > 0 && value.At(value.Length() - 1) == '%') value = value.Substring(0, value.Length() - 1);
  if (!value.IsNumber()) return;
  int32_t percent = value.Value();
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  instance->volume = static_cast<uint32_t>(percent * 65535 / 100);
}

// The position in this table becomes the ControlsKind, so the order must match the enum.
constexpr const char *kControlsKinds[] = {"Console", "SmallConsole", "PlayButton", "PauseButton", "StopButton",
                                          "VolumeLever"};

// Names and keywords match without regard to case, and an unknown name changes nothing. What
// concerns the whole element, whether AUTOSTART appeared and which group was named, goes back to
// QXP_New.
void ReadAttribute(AudioInstance *instance, const CTovString &name, const CTovString &value, bool *autostartSeen,
                   CTovString *groupName) {
  if (Is(name, "AUTOSTART")) {
    *autostartSeen = true;
    // A value that is neither word changes nothing here, yet the attribute counts as seen, so
    // QXP_New does not apply its own default.
    if (Is(value, "TRUE")) instance->autostart = true;
    if (Is(value, "FALSE")) instance->autostart = false;
  } else if (Is(name, "VOLUME")) {
    SetVolumeFrom(instance, value);
  } else if (Is(name, "CONTROLS")) {
    for (uint16_t kind = 0; kind < sizeof kControlsKinds / sizeof kControlsKinds[0]; ++kind)
      if (Is(value, kControlsKinds[kind])) instance->controlsKind = kind;
  } else if (Is(name, "MASTERSOUND")) {
    instance->groupMaster = true;
  } else if (Is(name, "CONSOLE") || Is(name, "NAME")) {
    *groupName = value;
    if (Is(value, kMasterVolumeName)) instance->masterVolume = instance->groupMaster = true;
  } else if (Is(name, "STARTTIME")) {
    instance->hasStartTime = ParseMinutesSeconds(value, &instance->startTime);
  } else if (Is(name, "ENDTIME")) {
    instance->hasEndTime = ParseMinutesSeconds(value, &instance->endTime);
  } else if (Is(name, "LOOP")) {
    // TRUE is stored as 0, which means until stopped. Text that is neither TRUE nor a number
    // leaves the count at its default of 1.
    if (Is(value, "TRUE"))
      instance->loopCount = 0;
    else if (value.IsNumber())
      instance->loopCount = static_cast<uint16_t>(value.Value());
  } else if (Is(name, "HIDDEN")) {
    if (!Is(value, "TRUE")) return;
    instance->hidden = true;
    // A one-pixel popup gives an instance that shows nothing a window whose messages WindowProc
    // can receive.
    instance->hiddenWindow = CreateWindow("STATIC", "Gnu", WS_POPUP, 0, 0, 1, 1, 0, 0, g_module, nullptr);
    if (instance->hiddenWindow == 0) MessageBox(0, "Unable to allocate hidden window!", "Error", MB_OK);
  } else if (Is(name, "SRC")) {
    instance->sourceFile = value;
  }
}

// A latecomer takes over the master its group already has, so it need not wait for another player
// to be made. When no group can be had, instance->group stays null and QXP_StreamAsFile does
// nothing for it.
void JoinGroup(AudioInstance *instance, const CTovString &name) {
  ControlGroup *group = FindGroup(g_registry, name.Text());
  if (group != nullptr) {
    AudioInstance *earliest = group->Earliest();
    instance->masterInstance = earliest != nullptr ? earliest->masterInstance : nullptr;
  } else {
    group = CreateGroup(g_registry, name.Text());
  }
  if (group != nullptr) instance->indexInGroup = group->Join(instance);
}

// ---- Arrival ----

void SetMaster(AudioInstance *member, void *master) { member->masterInstance = static_cast<AudioInstance *>(master); }

// Has the shape of a ForEachMember action but is also called directly for a single latecomer.
// UpdateWindow has the invalidated window painted at once instead of when its queue runs empty.
void MarkReady(AudioInstance *member, void *) {
  member->ready = true;
  if (member->window != 0) {
    InvalidateRect(member->window, nullptr, TRUE);
    UpdateWindow(member->window);
  }
}

void RequestURL(void *qxp, const char *url) { QXH_GetURL(static_cast<QXP *>(qxp), url, nullptr); }

// Replaces the group's player with one for the arrived file. Until SetPlayer the old player is
// untouched, so an unknown extension or a refused allocation leaves the group with what it had.
void MakePlayer(AudioInstance *instance, const char *fileName) {
  CTovString name = LocalFileName(fileName);
  CTovString url = SoundScriptURL(name);
  instance->sourceFile = name;
  PlayerSite site{instance->group, instance->window, instance, instance->qxp, RequestURL};
  bool known = false;
  CTovSoundPlayer *player = ChoosePlayer(name, url, site, &known);
  if (!known) {
    MessageBox(instance->window, ("Unknown extension on file\n" + name).Text(), "Warning", MB_OK | MB_TASKMODAL);
    return;
  }
  if (player == nullptr) return;  // the heap refused it: the group stays as it was
  // Volume and time limits are set before the player is handed to the group and before Play, so
  // the first play already follows them.
  player->SetVolume(instance->volume, instance->volume);
  if (instance->hasStartTime) player->SetStartTime(instance->startTime);
  if (instance->hasEndTime) player->SetEndTime(instance->endTime);
  instance->masterInstance = instance;
  // Deletes the group's previous player. The members are marked ready after this, since `ready`
  // promises that a player exists.
  instance->group->SetPlayer(player);
  instance->group->ForEachMember(SetMaster, instance);
  instance->group->ForEachMember(MarkReady, nullptr);
  if (instance->autostart) {
    // Set before Play, so that the count is in place when the first play ends.
    instance->loopsLeft = instance->loopCount;
    player->Play();
  } else {
    ShowConsoles(instance->group, ConsoleState::kStopped);
  }
}

}  // namespace

void SetInstanceHooks(const InstanceHooks &hooks) { g_hooks = hooks; }

HINSTANCE ModuleInstance() { return g_module; }

AudioInstance *InstanceOfWindow(HWND window) {
  for (AudioInstance *i = g_windowList; i != nullptr; i = i->nextInWindowList)
    if (i->window == window) return i;
  return nullptr;
}

// Digits come out lowest first and are then appended backwards: 12 is stored as '2', '1' and read
// out as "12". The do-while gives "0" for a counter of 0, and eight places are ample for the five
// digits of 65535.
CTovString AnonymousGroupName(uint16_t counter) {
  CTovString name;
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + counter % 10);
    counter = static_cast<uint16_t>(counter / 10);
  } while (counter != 0);
  while (n > 0) name += digits[--n];
  return name + kFiller + CTovString('\x7F');
}

bool ParseMinutesSeconds(const CTovString &text, uint32_t *ms) {
  if (text.Length() != 5 || text.At(2) != ':') return false;
  // Substring takes a start and an end, so 3 to 5 are the last two characters. "01:30" gives 60000
  // + 30000 = 90000; seconds are not held below 60, so "00:75" gives 75000.
  CTovString minutes = text.Substring(0, 2), seconds = text.Substring(3, 5);
  if (!minutes.IsNumber() || !seconds.IsNumber()) return false;
  *ms = static_cast<uint32_t>(minutes.Value() * 60000 + seconds.Value() * 1000);
  return true;
}

}  // namespace snd

using namespace snd;

// ---- The entry points ----

namespace {

int16_t LibMain(HINSTANCE instance, WORD, WORD, char *) {
  g_module = instance;
  // Nonzero tells Windows that the library started; 0 would make the load fail.
  return 1;
}

}  // namespace

QXError QXP_Initialize(void) {
  // A refused allocation leaves the registry null, and QXP_New then makes instances without a
  // group.
  g_registry = new (std::nothrow) GroupRegistry;
  InstallConsole();
  return QXERR_NO_ERROR;
}

void QXP_Shutdown(void) {
  // Takes the remaining groups with their players along; the instances do not belong to it.
  delete g_registry;
  g_registry = nullptr;
}

QXError QXP_New(const char *, QXP *qxp, uint16_t mode, int16_t argc, char **argn, char **argv, QXSavedData *saved) {
  if (qxp == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  void *block = QXH_MemAlloc(sizeof(AudioInstance));
  if (block == nullptr) return QXERR_OUT_OF_MEMORY_ERROR;
  // Constructed in place in the host's memory, so it must not be deleted: QXP_Destroy calls the
  // destructor itself and returns the block with QXH_MemFree.
  auto *instance = new (block) AudioInstance;
  instance->mode = mode;
  instance->saved = saved;
  instance->qxp = qxp;
  bool autostartSeen = false;
  CTovString groupName;
  // Runs from the last attribute to the first, so when VOLUME, say, is given twice with valid
  // numbers, the first one is applied last and stands.
  for (int16_t i = static_cast<int16_t>(argc - 1); i >= 0; --i)
    ReadAttribute(instance, argn[i], argv[i], &autostartSeen, &groupName);
  // An explicit AUTOSTART overrides this default for hidden and full-page sounds.
  if (!autostartSeen && (instance->hidden || mode == QX_FULL)) instance->autostart = true;
  // Called after the attributes are read, so the hook finds controlsKind and the other settings in
  // place.
  if (g_hooks.createControls != nullptr) g_hooks.createControls(instance);
  if (groupName.Length() == 0) {
    groupName = AnonymousGroupName(g_anonymousGroups++);
    // A generated name is not one a page would give, so no other element can be expected to supply
    // this group's sound.
    instance->groupMaster = true;
  }
  if (g_registry != nullptr) JoinGroup(instance, groupName);
  // A hidden instance gets its window here instead of waiting for QXP_SetWindow.
  if (instance->hidden && instance->hiddenWindow != 0) Subclass(instance, instance->hiddenWindow);
  qxp->pdata = instance;
  return QXERR_NO_ERROR;
}

QXError QXP_Destroy(QXP *qxp, QXSavedData **save) {
  if (qxp == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  AudioInstance *instance = InstanceOf(qxp);
  if (instance == nullptr) return QXERR_NO_ERROR;
  if (ControlGroup *group = instance->group) {
    // Any member's going stops the shared player, even when others remain. It comes before Leave,
    // which deletes the group and its player if this was the last member; neither pointer may be
    // used after that.
    if (CTovSoundPlayer *player = group->Player()) player->Stop();
    group->Leave(instance);
  }
  if (g_hooks.deleteControls != nullptr) g_hooks.deleteControls(instance);
  // The old procedure is put back while instance->window is still valid, so the messages of
  // DestroyWindow no longer come through WindowProc. The instance must be off the window list
  // before its memory is freed.
  Unsubclass(instance);
  if (instance->hiddenWindow != 0) DestroyWindow(instance->hiddenWindow);
  LeaveWindowList(instance);
  QXSavedData *data = instance->saved;
  // Data the host passed to QXP_New goes back as it came. Otherwise a new block is made with the
  // host's allocator, and its length stays 0 if the buffer is refused.
  if (data == nullptr) {
    data = static_cast<QXSavedData *>(QXH_MemAlloc(sizeof(QXSavedData)));
    if (data != nullptr) {
      data->len = 0;
      data->buf = QXH_MemAlloc(sizeof kSavedText);
      if (data->buf != nullptr) {
        std::memcpy(data->buf, kSavedText, sizeof kSavedText);
        data->len = sizeof kSavedText;
      }
    }
  }
  if (save != nullptr) *save = data;
  instance->~AudioInstance();
  QXH_MemFree(instance);
  qxp->pdata = nullptr;
  return QXERR_NO_ERROR;
}

QXError QXP_SetWindow(QXP *qxp, QXWindow *record) {
  if (qxp == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  AudioInstance *instance = InstanceOf(qxp);
  if (instance == nullptr) return QXERR_NO_ERROR;
  // Keeps the low 16 bits of the host's field as the window handle; no record counts as no window.
  HWND given = record != nullptr ? static_cast<HWND>(reinterpret_cast<QXGlueWindow *>(record)->window & 0xFFFF) : 0;
  if (instance->window == 0 && given != 0) {
    instance->windowRecord = record;
    Subclass(instance, given);
    if (instance->mode == QX_FULL && g_hooks.moveControls != nullptr) {
      RECT r;
      GetWindowRect(given, &r);
      int16_t width = static_cast<int16_t>(r.right - r.left), height = static_cast<int16_t>(r.bottom - r.top);
      // Centres the controls on a full page: a window 640 by 480 gives 320 - 72 = 248 and 240 - 30
      // = 210.
      g_hooks.moveControls(instance, static_cast<int16_t>((width >> 1) - 72), static_cast<int16_t>((height >> 1) - 30));
    }
  } else if (given != instance->window) {
    instance->windowRecord = record;
    // Must come before instance->window is overwritten, because Unsubclass restores the procedure
    // of the window stored there.
    Unsubclass(instance);
    instance->window = given;
    if (given != 0) Subclass(instance, given);
  }
  return QXERR_NO_ERROR;
}

QXError QXP_NewStream(QXP *qxp, const char *, QXStream *, uint16_t, uint16_t *type) {
  if (qxp == nullptr) return QXERR_INVALID_INSTANCE_ERROR;
  // Asks the host to save the stream and pass the file's name to QXP_StreamAsFile.
  if (type != nullptr) *type = QX_ASFILE;
  return QXERR_NO_ERROR;
}

int32_t QXP_WriteReady(QXP *, QXStream *) { return kWriteReady; }

// Reports the whole piece as taken without keeping it, since the sound is read from the file
// later.
int32_t QXP_Write(QXP *, QXStream *, int32_t, int32_t length, void *) { return length; }

QXError QXP_DestroyStream(QXP *qxp, QXStream *, QXReason) {
  return qxp == nullptr ? QXERR_INVALID_INSTANCE_ERROR : QXERR_NO_ERROR;
}

// A group master with a file makes the player, which readies every member at once. Another member
// is marked ready here only if the player already exists; if its stream comes first, MakePlayer
// marks it later.
void QXP_StreamAsFile(QXP *qxp, QXStream *, const char *fileName) {
  AudioInstance *instance = InstanceOf(qxp);
  if (instance == nullptr || instance->group == nullptr) return;
  if (instance->groupMaster && fileName != nullptr) {
    MakePlayer(instance, fileName);
  } else if (CTovSoundPlayer *player = instance->group->Player()) {
    MarkReady(instance, nullptr);
    if (player->IsCurrent()) ShowConsoles(instance->group, ConsoleState::kPlaying);
  }
  if (fileName == nullptr)
    DebugBox("QXP_StreamAsFile():\nfname is NULL!\nThis probably means your disk cache is too small", kDebugOk);
}

void QXP_Print(QXP *qxp, QXPrint *print) {
  if (qxp == nullptr || print == nullptr) return;
  auto *p = reinterpret_cast<QXGluePrint *>(print);
  if (p->mode == QX_FULL) {
    // Tells the host that the plug-in printed nothing for the full page.
    p->print.fullPrint.pluginPrinted = 0;
    return;
  }
  const QXWindow &w = p->print.embedPrint.window;
  HDC dc = static_cast<HDC>(p->print.embedPrint.platformPrint & 0xFFFF);
  HPEN pen = CreatePen(PS_SOLID, 32, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, pen);
  int16_t x = static_cast<int16_t>(w.x & 0xFFFF), y = static_cast<int16_t>(w.y & 0xFFFF);
  Rectangle(dc, x, y, static_cast<int16_t>(x + static_cast<int16_t>(w.width & 0xFFFF)),
            static_cast<int16_t>(y + static_cast<int16_t>(w.height & 0xFFFF)));
  // The old pen goes back first, since GDI does not delete a pen that is still selected into a
  // device context.
  SelectObject(dc, old);
  DeleteObject(pen);
}

W16_EXPORT_TABLE = {QXGLUE_EXPORTS, {"LibMain", reinterpret_cast<FARPROC>(LibMain), 0}, {}};
