/*
 * sndplayer.h: the sound player a group holds.
 *
 * A group owns its player and deletes it through this virtual destructor,
 * which ends whatever the player was playing.
 */
#ifndef SNDPLAY_SNDPLAYER_H
#define SNDPLAY_SNDPLAYER_H

namespace snd {

class CTovSoundPlayer {
 public:
  virtual ~CTovSoundPlayer() = default;
};

}  // namespace snd

#endif
