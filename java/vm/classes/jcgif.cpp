// jcgif.cpp: the LZW decoder of GifImageDecoder.parseImage (see
// beanvm16/jcgif.h).
#include "beanvm16/jcgif.h"

#include <cstring>

#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "jvhooks.h"
#include "link/jvlink.h"
#include "jvpool.h"

namespace {

constexpr int32 kTableSize = 4096;
constexpr int32 kStackSize = 4097;
constexpr int32 kLargestCodeSize = 12;
constexpr int32 kLargestInitialCodeSize = 11;
constexpr int32 kBlockBytes = 257;      // one unread byte, a sub-block and the length behind it
constexpr int32 kRootLimitOffset = 12;  // the colour model's fourth field: its table's size

// A method of the object's class or a superclass, found by identifier.
MethodBlock *findMethod(HObject *object, const char *name, const char *signature) {
  ClassHandle *cls =
      reinterpret_cast<MethodTable *>(static_cast<uintptr_t>(object->methods))->classdescriptor;
  const uint32 id = NameAndTypeToHash(name, signature, cls);
  for (ClassBlock *cb = unhand_class(cls); cb != nullptr;
       cb = cb->superclass != nullptr ? unhand_class(cb->superclass) : nullptr)
    for (uint16 i = 0; i < cb->methods_count; ++i)
      if (cb->methods[i].fb.ID == id) return &cb->methods[i];
  return nullptr;
}

bool hasLength(HArray *array, int32 length) { return ArrayLength(array) == length; }

// Where output bytes go: the row buffer, piece by piece when it is big.
class RowCursor {
 public:
  explicit RowCursor(HArray *row) : row_(row), pieced_(IsPiecedMethods(row->methods)) {
    base_ = static_cast<uint8 *>(ArrayElementAddress(row, 0));
  }
  void put(int32 at, uint8 value) {
    uint8 *p = pieced_ ? static_cast<uint8 *>(ArrayElementAddress(row_, at)) : base_ + at;
    if (p != nullptr) *p = value;
  }

 private:
  HArray *row_;
  bool pieced_;
  uint8 *base_;
};

// How a decoding ends: at its end (or a code that ends it), with false,
// or because the data ran out; kGoOn while rows remain.
enum class Ending { kDone, kFalse, kTruncated, kGoOn };

// Where the image lies and how its data is coded.
struct Geometry {
  int32 x, y, width, height;
  bool interlace;
  int32 initCodeSize;
};

class Decoder {
 public:
  Decoder(ExecEnv *ee, HObject *self, HObject *model, const Geometry &g, HArray *block, HArray *row,
          MethodBlock *readBytes, MethodBlock *sendPixels)
      : ee_(ee),
        self_(self),
        model_(model),
        block_(block),
        rowArray_(row),
        row_(row),
        readBytes_(readBytes),
        sendPixels_(sendPixels),
        x_(g.x),
        y_(g.y),
        width_(g.width),
        height_(g.height),
        initCodeSize_(g.initCodeSize),
        interlace_(g.interlace) {
    const auto *f = static_cast<Classbasis_awt_image_GifImageDecoder *>(self->body);
    tables_[0] = f->prefix;
    tables_[1] = f->suffix;
    tables_[2] = f->outCode;
    prefix_ = static_cast<uint16 *>(ArrayElementAddress(f->prefix, 0));
    suffix_ = static_cast<uint8 *>(ArrayElementAddress(f->suffix, 0));
    stack_ = static_cast<uint8 *>(ArrayElementAddress(f->outCode, 0));
    bytes_ = static_cast<uint8 *>(ArrayElementAddress(block, 0));
    std::memcpy(&rootLimit_, static_cast<uint8 *>(model->body) + kRootLimitOffset,
                sizeof rootLimit_);
  }

  bool run();

 private:
  // The next code, or an ending when the data ran out or a call failed.
  bool nextCode(int32 *code, Ending *ending);
  bool refill();
  // Sends the row as it is; false to stop.
  bool sendRow();
  Ending output(int32 from);
  bool finish(Ending ending);
  void resetCodeSize() {
    codeSize_ = initCodeSize_ + 1;
    codeLimit_ = 1 << codeSize_;
    codeMask_ = codeLimit_ - 1;
  }

  ExecEnv *ee_;
  HObject *self_, *model_;
  HArray *block_, *rowArray_;
  RowCursor row_;
  MethodBlock *readBytes_, *sendPixels_;
  const int32 x_, y_, width_, height_, initCodeSize_;
  const bool interlace_;
  // The tables as they were at the start: held here, so that they stay
  // alive whatever the call-backs do to the object's fields.
  HArray *tables_[3];
  uint16 *prefix_;
  uint8 *suffix_, *stack_, *bytes_;
  int32 rootLimit_ = 0;
  int32 codeSize_ = 0, codeLimit_ = 0, codeMask_ = 0;
  uint32 accumulator_ = 0;
  int32 bits_ = 0;
  int32 position_ = 0, remaining_ = 0, nextLength_ = 0;
  bool endOfBlocks_ = false;
  int32 rowPosition_ = 0, rowOffset_ = 0, rowStep_ = 1, passHeight_ = 1;
};

bool Decoder::refill() {
  if (remaining_ == 1) bytes_[0] = bytes_[position_];
  position_ = 0;
  const int32 want = nextLength_ + 1;
  const int32 missing = do_execute_java_method(ee_, self_, nullptr, nullptr, readBytes_, PR_FALSE,
                                               block_, remaining_, want);
  if (exceptionOccurred(ee_)) return false;
  if (missing <= 0) {
    remaining_ += nextLength_;
    nextLength_ = bytes_[remaining_];
  } else {
    // A reader that claims to have missed more than it was asked for read nothing.
    const int32 got = missing > want ? 0 : want - missing;
    remaining_ += got < nextLength_ ? got : nextLength_;
    nextLength_ = 0;
  }
  if (nextLength_ == 0) endOfBlocks_ = true;
  return true;
}

bool Decoder::nextCode(int32 *code, Ending *ending) {
  while (bits_ < codeSize_) {
    if (remaining_ >= 2) {
      accumulator_ |= (uint32{bytes_[position_]} | uint32{bytes_[position_ + 1]} << 8) << bits_;
      position_ += 2;
      remaining_ -= 2;
      bits_ += 16;
    } else if (!endOfBlocks_) {
      if (!refill()) {
        *ending = Ending::kFalse;
        return false;
      }
    } else if (remaining_ == 1 && bits_ + 8 >= codeSize_) {
      accumulator_ |= uint32{bytes_[position_]} << bits_;
      ++position_;
      --remaining_;
      bits_ += 8;
    } else {
      // The data ran out: what was decoded is shown.
      if (rowPosition_ > 0) sendRow();
      *ending = Ending::kTruncated;
      return false;
    }
  }
  *code = static_cast<int32>(accumulator_ & static_cast<uint32>(codeMask_));
  accumulator_ >>= codeSize_;
  bits_ -= codeSize_;
  return true;
}

bool Decoder::sendRow() {
  const int32 go = do_execute_java_method(ee_, self_, nullptr, nullptr, sendPixels_, PR_FALSE, x_,
                                          y_ + rowOffset_, width_, passHeight_, rowArray_, model_);
  return go > 0 && !exceptionOccurred(ee_);
}

// Writes the string on the stack from `from` on into the rows.
Ending Decoder::output(int32 from) {
  for (int32 i = from; i < kStackSize; ++i) {
    row_.put(rowPosition_++, stack_[i]);
    if (rowPosition_ < width_) continue;
    if (!sendRow()) return Ending::kFalse;
    rowPosition_ = 0;
    rowOffset_ += rowStep_;
    while (rowOffset_ >= height_) {
      if (passHeight_ < 2) return Ending::kDone;
      rowOffset_ = passHeight_ / 2;
      rowStep_ = passHeight_;
      passHeight_ /= 2;
    }
  }
  return Ending::kGoOn;
}

bool Decoder::finish(Ending ending) {
  if (ending == Ending::kFalse) return false;
  if (ending == Ending::kTruncated || endOfBlocks_) return true;
  // The sub-blocks left are skipped, so that the stream stands after the image.
  for (;;) {
    const int32 length = nextLength_;
    const int32 missing = do_execute_java_method(ee_, self_, nullptr, nullptr, readBytes_, PR_FALSE,
                                                 block_, 0, length + 1);
    if (exceptionOccurred(ee_)) return false;
    if (missing != 0) return true;
    nextLength_ = bytes_[length];
    if (nextLength_ == 0) return true;
  }
}

bool Decoder::run() {
  const int32 clearCode = 1 << initCodeSize_, endCode = clearCode + 1;
  resetCodeSize();
  int32 nextFree = clearCode + 2, previous = 0;
  uint8 previousFirst = 0;
  if (interlace_) rowStep_ = passHeight_ = 8;
  Ending ending = Ending::kDone;
  for (;;) {
    int32 code;
    if (!nextCode(&code, &ending)) return finish(ending);
    if (code == clearCode && rowOffset_ < height_) {
      resetCodeSize();
      nextFree = endCode;
      continue;
    }
    if (code == clearCode || code == endCode || code > nextFree) return finish(Ending::kDone);
    int32 top = kStackSize, c = code;
    if (code == nextFree) {
      stack_[--top] = previousFirst;
      c = previous;
    }
    while (c >= rootLimit_ && top > 0) {
      stack_[--top] = suffix_[c];
      c = prefix_[c] & (kTableSize - 1);
    }
    if (top == 0) return finish(Ending::kDone);  // the string would overrun the stack
    const uint8 first = static_cast<uint8>(c);
    stack_[--top] = first;
    const Ending written = output(top);
    if (written != Ending::kGoOn) return finish(written);
    prefix_[nextFree] = static_cast<uint16>(previous);
    suffix_[nextFree] = first;
    previous = code;
    previousFirst = first;
    if (++nextFree >= codeLimit_) {
      if (codeSize_ < kLargestCodeSize) {
        ++codeSize_;
        codeLimit_ <<= 1;
        codeMask_ = codeLimit_ - 1;
      } else {
        nextFree = codeLimit_ - 1;
      }
    }
  }
}

// The checks before decoding; false (perhaps with the exception raised)
// when the decoding cannot start.
bool argumentsFit(ExecEnv *ee, HObject *self, HArray *block, HArray *rasline, HObject *model,
                  int32 width, int32 height, int32 initCodeSize) {
  const auto *f = static_cast<Classbasis_awt_image_GifImageDecoder *>(self->body);
  if (block == nullptr || rasline == nullptr || model == nullptr || f->input == nullptr ||
      f->prefix == nullptr || f->suffix == nullptr || f->outCode == nullptr) {
    SignalError(ee, "java/lang/NullPointerException", nullptr);
    return false;
  }
  if (!hasLength(f->prefix, kTableSize) || !hasLength(f->suffix, kTableSize) ||
      !hasLength(f->outCode, kStackSize) || ArrayLength(rasline) < width ||
      ArrayLength(block) < kBlockBytes) {
    SignalError(ee, "java/lang/ArrayIndexOutOfBoundsException", nullptr);
    return false;
  }
  // The root limit is read from the model's fourth field.
  ClassHandle *modelClass =
      reinterpret_cast<MethodTable *>(static_cast<uintptr_t>(model->methods))->classdescriptor;
  if ((model->methods & 0x1F) != 0 ||
      unhand_class(modelClass)->instance_size < kRootLimitOffset + 4) {
    SignalError(ee, "java/lang/IllegalArgumentException", "the colour model has no table size");
    return false;
  }
  return initCodeSize >= 0 && initCodeSize <= kLargestInitialCodeSize && width > 0 && height > 0;
}

}  // namespace

int32 basis_awt_image_GifImageDecoder_parseImage(HObject *self, int32 x, int32 y, int32 width,
                                                 int32 height, int32 interlace, int32 initCodeSize,
                                                 HArray *block, HArray *rasline, HObject *model) {
  if (self == nullptr) return 0;
  ExecEnv *ee = EE();
  if (!argumentsFit(ee, self, block, rasline, model, width, height, initCodeSize)) return 0;
  MethodBlock *readBytes = findMethod(self, "readBytes", "([BII)I");
  MethodBlock *sendPixels = findMethod(self, "sendPixels", "(IIII[BLjava/awt/image/ColorModel;)I");
  if (readBytes == nullptr || sendPixels == nullptr) {
    SignalError(ee, "java/lang/NoSuchMethodException",
                readBytes == nullptr ? "readBytes" : "sendPixels");
    return 0;
  }
  const Geometry geometry = {x, y, width, height, interlace != 0, initCodeSize};
  Decoder decoder(ee, self, model, geometry, block, rasline, readBytes, sendPixels);
  return decoder.run() ? 1 : 0;
}
