/*
 * fontbroker.h: the shell's font broker, which drives the font displayer
 * (GLYPHR16) through its object interface, for `corvane font` and the
 * displayer's tests.
 *
 * A FontBroker loads the displayer by name, asks its module object for a
 * font producer and hands it the broker object.  The broker's objects
 * answer the operations the displayer calls:
 *   - the broker object: operation 0 with the utility identifier gives the
 *     utility interface; operation 11 is told of a renderable font being
 *     finalised;
 *   - the utility interface: 8 makes a match-info object of its eleven
 *     arguments (face name, encoding, character set, weight, pitch, style,
 *     underline, strike-out, resolutions x and y, pixel size); 11 allocates
 *     a block that the broker tracks until Free; 31 and 32 convert text of
 *     a named encoding (iconv's names) to 16-bit codes and count them;
 *   - a match-info object: 8 answers a value by its "kfFmi*" name, the face
 *     name and the encoding as text addresses (null when absent), every
 *     other value a number (0 when absent or unknown);
 *   - a render context: 11 answers its 16-byte device record, whose bytes
 *     12-13 are the device context.
 * Every call is one line of calls(): the object, the operation and its
 * arguments (no pointer is ever printed).  Match-info objects and render
 * contexts are counted while alive, and blocks while not freed, so a test
 * sees that the displayer gave back all it was given.
 */
#ifndef HOST_FONTBROKER_H
#define HOST_FONTBROKER_H

#include "fontdlm/dlm.h"
#include "win16/gdi.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// What a match-info object holds; the texts are cut to 63 characters.
struct FontMatch {
  std::string name;      // "" when absent
  std::string encoding;  // "" when absent
  bool hasName = false;
  bool hasEncoding = false;
  int32_t charset = 0;
  int32_t weight = 0;
  int32_t pitch = 0;
  int32_t style = 0;  // 2 italic, 1 upright
  int32_t underline = 0;
  int32_t strikeOut = 0;
  int32_t resolutionX = 0;
  int32_t resolutionY = 0;
  int32_t pixelSize = 0;
};

class FontBroker;

// The head of the broker object and its utility interface.
struct FontBrokerObject {
  DlmObject head;
  FontBroker *broker;
};

class FontBroker {
 public:
  FontBroker();
  ~FontBroker();
  FontBroker(const FontBroker &) = delete;
  FontBroker &operator=(const FontBroker &) = delete;

  // Loads GLYPHR16 and makes its producer; false with error() saying why.
  bool Open();
  const std::string &error() const { return error_; }
  DlmObject *module() const { return module_; }
  DlmObject *producer() const { return producer_; }
  DlmObject *object();   // the broker object handed to the displayer
  DlmObject *utility();  // its utility interface

  // A new match-info object (count 1), as operation 8 would make.
  DlmObject *NewMatchInfo(const FontMatch &match);
  // What a match-info object holds.
  static FontMatch MatchOf(DlmObject *matchInfo);
  // A render context over a device context (count 1); RELEASE frees it.
  DlmObject *NewRenderContext(HDC dc);

  // Gives back a block the displayer allocated for the broker's caller.
  void Free(void *block);
  // Makes the next allocations fail (true) or succeed again.
  void FailAllocations(bool fail) { failAllocations_ = fail; }

  size_t liveBlocks() const { return blocks_.size(); }
  int liveMatchInfos() const { return liveMatchInfos_; }
  int liveRenderContexts() const { return liveRenderContexts_; }
  const std::vector<std::string> &calls() const { return calls_; }
  void Record(std::string line) { calls_.push_back(std::move(line)); }
  void *Allocate(uint32_t size);
  void CountMatchInfo(int delta) { liveMatchInfos_ += delta; }
  void CountRenderContext(int delta) { liveRenderContexts_ += delta; }

 private:
  FontBrokerObject object_;
  FontBrokerObject utility_;
  HINSTANCE library_ = 0;
  DlmObject *module_ = nullptr;
  DlmObject *producer_ = nullptr;
  std::string error_;
  std::set<void *> blocks_;
  bool failAllocations_ = false;
  int liveMatchInfos_ = 0;
  int liveRenderContexts_ = 0;
  std::vector<std::string> calls_;
};

#endif
