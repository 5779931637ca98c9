/*
 * zrvseeds.h: writer movies that between them hold every tag the player
 * reads, in every header form: the seeds of the fuzz corpus, and movies
 * that later tests may load whole.
 */
#ifndef VECPLAY_TESTS_ZRVSEEDS_H
#define VECPLAY_TESTS_ZRVSEEDS_H

#include <string>
#include <vector>

#include "zrvwriter.h"

namespace zrvseeds {

struct Seed {
  std::string name;
  zrv::ByteVector bytes;
  int tags;  // tags written, those inside sprites too
};

std::vector<Seed> All();

}  // namespace zrvseeds

#endif
