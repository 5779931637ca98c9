// glproducer.cpp: the font producer: fonts opened from files into its kit
// renderer, lookups by match information, the lists of fonts and sizes,
// and the renderable fonts' pixel size.
//
// The producer never writes the error slot of its methods.  Every font it
// opens joins its one renderer, which LOOKUPFONT and GETRENDERABLEFONT
// select in, so the renderer's current font is the one chosen last.
#include "glyphr.h"

#include "win16/gdi.h"
#include "win16/kfile.h"

#include <cmath>
#include <cstring>

namespace gl {
namespace {

constexpr INT16 kOutputConfiguration[FK_OUTPUT_VALUES] = {1, 4, -1, -1, 1, 1, 2, 1};

Producer *producerOf(DlmObject *self) { return reinterpret_cast<Producer *>(self); }

FontHandle *newHandle() { return static_cast<FontHandle *>(Alloc(sizeof(FontHandle))); }

void freeHandle(FontHandle *handle) { Free(handle); }

// The face name, weight and style flags a match-info object asks for, read
// in this order.
void readAttributes(DlmObject *matchInfo, FkFontAttributes &a) {
  a = FkFontAttributes{};
  const char *name = MatchText(matchInfo, "kfFmiName");
  if (name != nullptr && strnlen(name, sizeof a.faceName) < sizeof a.faceName) std::strcpy(a.faceName, name);
  a.weight = static_cast<INT16>(MatchValue(matchInfo, "kfFmiWeight"));
  a.style = MatchValue(matchInfo, "kfFmiStyle") == 2 ? FK_STYLE_ITALIC : 0;
  if (MatchValue(matchInfo, "kfFmiUnderline") == 1) a.style |= FK_STYLE_UNDERLINE;
  if (MatchValue(matchInfo, "kfFmiStrikeOut") == 1) a.style |= FK_STYLE_STRIKEOUT;
}

// "Unicode" (exactly) marks 16-bit texts; any other encoding is kept by
// name, and a match-info object naming none gets the default character
// set, whose texts are used as they are.
bool readEncoding(DlmObject *matchInfo, FontHandle &handle) {
  const char *encoding = MatchText(matchInfo, "kfFmiEncoding");
  if (encoding != nullptr && std::strcmp(encoding, "Unicode") == 0) {
    handle.unicode = 1;
    return true;
  }
  handle.unicode = 0;
  handle.encoding = CopyText(encoding != nullptr ? encoding : "DEFAULT_CHARSET");
  return handle.encoding != nullptr;
}

DlmObject *matchInfoOfCurrent(Producer *p) {
  FkFontInfo info;
  fk_CurrentFontInfo(p->renderer, &info);
  return MatchInfoOf(p->broker, info);
}

// The size list: 0.0, then -1.0, which ends it.
double *sizeList(Producer *p) {
  auto *sizes = static_cast<double *>(BrokerAlloc(p->broker, 2 * sizeof(double)));
  if (sizes == nullptr) return nullptr;
  sizes[0] = 0.0;
  sizes[1] = -1.0;
  return sizes;
}

}  // namespace

void ProducerInit(Producer *p, DlmObject *broker) {
  p->broker = broker;
  p->renderer = fk_CreateRenderer(0);
  fk_SetParameter(p->renderer, 1.0);
  fk_ConfigureOutput(p->renderer, kOutputConfiguration);
}

}  // namespace gl

using namespace gl;

WIN16_API FontHandle *CFP_LOOKUPFONT(DlmObject *self, int32_t, DlmObject *matchInfo, int32_t *) {
  Producer *p = producerOf(self);
  FontHandle *handle = newHandle();
  if (handle == nullptr || matchInfo == nullptr) {
    freeHandle(handle);
    return nullptr;
  }
  readAttributes(matchInfo, handle->attributes);
  if (fk_SelectFont(p->renderer, &handle->attributes) != FK_OK || !readEncoding(matchInfo, *handle)) {
    freeHandle(handle);
    return nullptr;
  }
  handle->resolutionX = static_cast<WORD>(MatchValue(matchInfo, "kfFmiResolutionX"));
  handle->resolutionY = static_cast<WORD>(MatchValue(matchInfo, "kfFmiResolutionY"));
  handle->kitFont = 0;
  return handle;
}

WIN16_API FontHandle *CFP_CREATEFONTFROMFILE(DlmObject *self, int32_t, int32_t, int32_t, const char *path, void *,
                                             int32_t *) {
  Producer *p = producerOf(self);
  FontHandle *handle = newHandle();
  if (handle == nullptr) return nullptr;
  WORD font = 0;
  const HFILE file = path != nullptr ? _lopen(path, OF_READ) : HFILE_ERROR;
  if (file != HFILE_ERROR) {
    FkSource source;
    source.file = file;
    font = fk_OpenFont(p->renderer, FK_SOURCE_FILE, nullptr, source, 0, 0);
    _lclose(file);
  }
  if (font == 0) {
    freeHandle(handle);
    return nullptr;
  }
  handle->kitFont = font;
  return handle;
}

// The stream shares the producer's broker object and renderer.
WIN16_API DlmObject *CFP_CREATEFONTSTREAMHANDLER(DlmObject *self, int32_t, int32_t argument, const char *, int32_t *) {
  Producer *p = producerOf(self);
  DlmObject *object = CSTRMFACTORY_CREATE(nullptr, argument, 0, 0);
  if (object == nullptr) return nullptr;
  auto *stream = reinterpret_cast<FontStream *>(object);
  stream->broker = p->broker;
  stream->renderer = p->renderer;
  return object;
}

WIN16_API double *CFP_ENUMERATESIZES(DlmObject *self, int32_t, int32_t *) { return sizeList(producerOf(self)); }

WIN16_API int32_t CFP_RELEASEFONTHANDLE(DlmObject *self, int32_t, FontHandle *handle, int32_t *) {
  if (handle == nullptr) return 0;
  if (handle->kitFont != 0)
    fk_CloseFont(producerOf(self)->renderer, handle->kitFont);
  else if (handle->unicode == 0)
    Free(handle->encoding);
  freeHandle(handle);
  return 0;
}

WIN16_API DlmObject *CFP_GETMATCHINFO(DlmObject *self, int32_t, int32_t *) {
  return matchInfoOfCurrent(producerOf(self));
}

WIN16_API DlmObject *CFP_GETRENDERABLEFONT(DlmObject *self, int32_t, DlmObject *renderContext, FontHandle *handle,
                                           double pointSize, int32_t *) {
  Producer *p = producerOf(self);
  const HDC dc = renderContext != nullptr ? DeviceOf(renderContext) : 0;
  pointSize = std::fabs(pointSize);
  if (handle == nullptr || renderContext == nullptr) return nullptr;
  // In extended precision, truncated toward zero; a size too large for
  // 32 bits (or no number at all) is taken as the largest.
  long double pixels = static_cast<long double>(handle->resolutionY) * pointSize * (1.0L / 72);
  if (!(pixels < 2147483648.0L)) pixels = 2147483647.0L;
  POINT point{0, static_cast<INT16>(static_cast<int32_t>(pixels))};
  DPtoLP(dc, &point, 1);
  handle->attributes.pixelSize = point.y;
  DlmObject *object = CRFFACTORY_CREATE(nullptr);
  if (object == nullptr) return nullptr;
  auto *font = reinterpret_cast<RenderableFont *>(object);
  font->attributes = handle->attributes;
  font->broker = p->broker;
  font->renderer = p->renderer;
  font->pointSize = pointSize;
  font->unicode = handle->unicode;
  font->encoding = handle->encoding;
  SetUpRenderable(font, renderContext);
  return dlm_Call<DlmObject *>(object, DLM_GETINTERFACE, &DLM_IID_CRF, static_cast<int32_t *>(nullptr));
}

WIN16_API const char *CFP_NAME(DlmObject *, int32_t, int32_t *) { return "Glyphra"; }

WIN16_API const char *CFP_DESCRIPTION(DlmObject *, int32_t, int32_t *) { return "Glyphra Portable Font Displayer"; }

WIN16_API const char *CFP_ENUMERATEMIMETYPES(DlmObject *, int32_t, int32_t *) {
  return "application/font-tdpfr:pfr:Glyphra producer testing font streaming;";
}

WIN16_API DlmObject **CFP_LISTFONTS(DlmObject *self, int32_t, int32_t *) {
  Producer *p = producerOf(self);
  const INT16 count = fk_CountFonts(p->renderer);
  auto *list = static_cast<DlmObject **>(BrokerAlloc(p->broker, (count + 1u) * sizeof(DlmObject *)));
  if (list == nullptr) return nullptr;
  for (INT16 i = 0; i < count; ++i) {
    FkFontInfo info;
    fk_FontInfoByIndex(p->renderer, &info, i);
    list[i] = MatchInfoOf(p->broker, info);
  }
  list[count] = nullptr;
  return list;
}

WIN16_API double *CFP_LISTSIZES(DlmObject *self, int32_t, int32_t *) { return sizeList(producerOf(self)); }

WIN16_API int32_t CFP_CACHEFONTINFO(DlmObject *, int32_t, int32_t *) { return 0; }
