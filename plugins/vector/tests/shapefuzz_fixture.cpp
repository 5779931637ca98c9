// shapefuzz_fixture.cpp: one run of the shape fuzz target.
#include "shapefuzz.h"

#include <cstring>
#include <vector>

#include "render_fixture.h"
#include "vpshape.h"

using namespace vp;

namespace {

// Runs fuzz bytes through the shape parser, the geometry builders and the rasterizer, and reduces
// the 48 x 32 picture to one number. Three leading bytes choose the surface, the transform and the
// ratio; the rest goes to BuildShape or BuildMorph, whose edges and fills collect in a ShapeTarget
// backed by two block pools. Bitmap fills find the images made here through a callback on that
// target. Teardown runs from the target to its pools, and only then to the images, the rasterizer
// and the surface.
struct Images {
  BitmapImage palette{}, direct{};
};

BitmapImage *FindImage(void *context, uint16_t id) {
  auto &images = *static_cast<Images *>(context);
  return id == 1 ? &images.palette : id == 2 ? &images.direct : nullptr;
}

void MakeImages(Images &images) {
  uint8_t colors[3 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
  if (BitmapImageCreate(kBitmap8, 5, 3, colors, 3, images.palette)) {
    BitmapImageLock(images.palette);
    // The indexes run from 0 to 6 over a table of three colours, so the values 3 to 6 lie past the
    // colours given.
    for (uint32_t i = 0; i < images.palette.rowBytes * 3; ++i) images.palette.bits[i] = static_cast<uint8_t>(i % 7);
    BitmapImageUnlock(images.palette);
  }
  if (BitmapImageCreate(kBitmap32, 3, 4, nullptr, 0, images.direct)) {
    BitmapImageLock(images.direct);
    for (uint32_t i = 0; i < images.direct.rowBytes * 4; ++i) images.direct.bits[i] = static_cast<uint8_t>(i * 37);
    BitmapImageUnlock(images.direct);
  }
}

}  // namespace

uint32_t shape_FuzzOne(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  static const uint16_t kBits[] = {32, 24, 16, 8, 4, 1, 32, 16};
  uint8_t flags = data[0], scale = data[1], ratio = data[2];
  uint16_t bits = kBits[flags & 7];
  bool antialias = (flags & 0x08) != 0;
  int what = (flags >> 4) & 3;  // 0 RGB shape, 1 RGBA shape, 2 morph, 3 glyph
  bool mask = (flags & 0x40) != 0;
  std::vector<uint8_t> shape(data + 3, data + size);

  Surface surface;
  if (!vprender::MakeSurface(bits, 48, 32, {255, 255, 255, 255}, surface)) return 0;
  SurfaceLock(surface);
  Rasterizer raster;
  RasterizerInit(raster);
  raster.storeMode = static_cast<uint16_t>(flags >> 7 ? kStoreDiffused : kStoreOrdered);
  RasterizerBegin(&surface, nullptr, antialias, raster);
  Images images;
  MakeImages(images);
  BlockPool edgePool, fillPool;
  BlockPoolInit(sizeof(RasterEdge), 64, true, 0x33333333, edgePool);
  BlockPoolInit(sizeof(StyledFill), 16, true, 0, fillPool);
  ShapeTarget target{};
  target.edgePool = &edgePool;
  target.fillPool = &fillPool;
  target.findBitmap = FindImage;
  target.bitmapContext = &images;
  target.isMask = mask;

  FixedMatrix m;
  // The low nibble scales x and the high nibble y, and neither can come out as zero: 0x21 gives
  // 0x2400 and 0x4800.
  MatrixSetScale(m, (scale & 0x0F) * 0x2000 + 0x400, ((scale >> 4) + 1) * 0x1800);
  m.c = (scale & 0x80) ? 0x3000 : 0;
  // Anti-aliased raster units are quarter pixels, so the offset is four times larger to cover the
  // same distance.
  m.tx = (scale & 0x0F) * (antialias ? 12 : 3);
  ShapeParser p;
  ShapeParserInit(shape.data(), 0, static_cast<int32_t>(shape.size()), m, target, &raster, antialias, p);
  p.withAlpha = what != 0;
  // 257 spreads the byte over the full 16-bit range: 255 becomes 65535.
  p.ratio = ratio * 257;
  FixedRect bounds = {-40000, 40000, -100, 100};
  const FixedRect *far = (ratio & 1) ? &bounds : nullptr;
  if (what == 2) {
    BuildMorph(far, p);
  } else if (what == 3) {
    // A glyph's bytes carry no styles, so one black fill is made here and put at index 1, the
    // index the glyph's records name. Without a block nothing is built and the pass runs with no
    // shape.
    StyledFill *sf = static_cast<StyledFill *>(BlockPoolAlloc(fillPool));
    if (sf != nullptr) {
      std::memset(sf, 0, sizeof *sf);
      FillLayerInit(raster, sf->layer);
      sf->layer.kindData = &sf->data;
      sf->layer.color = {0, 0, 0, 255};
      sf->layer.shapeNext = target.fills;
      target.fills = &sf->layer;
      FillPrepare(sf->layer);
      p.glyph = 1;
      p.fillTable[1] = &sf->layer;
      p.fillCount = 1;
      BuildShape(false, far, p);
    }
  } else {
    BuildShape(true, far, p);
  }
  ShapeParserFree(p);

  RasterizerClearBuckets(raster);
  // A mask's clipping layer ends its own clip chain.
  RasterizerAddShape(target.edges, target.fills, mask ? kClipChainEnd : nullptr, raster);
  RasterizerRender(raster);
  uint32_t sum = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      WideColor c = vprender::SurfacePixel(surface, x, y);
      // Multiplying by 31 at each pixel makes position count as well as colour.
      sum = sum * 31 + c.red + 3 * c.green + 7 * c.blue;
    }
  ShapeTargetClear(target);
  BlockPoolDestroy(edgePool);
  BlockPoolDestroy(fillPool);
  BitmapImageFree(images.palette);
  BitmapImageFree(images.direct);
  RasterizerFree(raster);
  SurfaceFree(surface);
  return sum;
}
