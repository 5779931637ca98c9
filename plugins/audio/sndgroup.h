/*
 * sndgroup.h: sound groups, the page elements that share one sound.
 *
 * The registry holds one group per name (names compared without regard to
 * the case of A to Z), new groups at the front; a lookup takes the first
 * match from the front.  A group holds its player and its members, new
 * members at the front, each with the value the join counter had when it
 * joined; the counter only grows, so an index is never given twice.  The
 * registry owns its groups; a group owns its name, its member nodes and its
 * player, never the instances.  A group disappears, player and all, when
 * its last member leaves.
 */
#ifndef SNDPLAY_SNDGROUP_H
#define SNDPLAY_SNDGROUP_H

#include <cstdint>

#include "sndstr.h"

namespace snd {

class CTovSoundPlayer;
struct AudioInstance;
struct GroupNode;
struct MemberNode;

// The registry of the module: the first group node, null when empty.
struct GroupRegistry {
  GroupNode *first = nullptr;
  ~GroupRegistry();  // deletes every group
};

class ControlGroup {
 public:
  explicit ControlGroup(GroupRegistry *registry) : registry_(registry) {}
  ~ControlGroup();  // deletes the player and the member nodes

  uint16_t JoinCounter() const { return joins_; }
  CTovSoundPlayer *Player() const { return player_; }
  GroupRegistry *Registry() const { return registry_; }

  // Makes the instance a member (its group becomes this one); its index.
  uint16_t Join(AudioInstance *instance);
  // The member that joined with this index, null when none.
  AudioInstance *Member(uint16_t index) const;
  // The member that stands for the group: member 0, or when it has left
  // the earliest that remains; null for no members.
  AudioInstance *Earliest() const;
  // The action for every member, from the newest to the oldest.
  void ForEachMember(void (*action)(AudioInstance *, void *), void *argument) const;
  // Removes the instance's membership; the last member leaving deletes the
  // group (this object included).  Not a member: nothing changes.
  void Leave(AudioInstance *instance);
  // Deletes the previous player, keeps this one.
  void SetPlayer(CTovSoundPlayer *player);

 private:
  uint16_t joins_ = 0;       // joins so far, never counted down
  GroupRegistry *registry_;  // where the group's node is
  CTovSoundPlayer *player_ = nullptr;
  MemberNode *members_ = nullptr;
};


ControlGroup *FindGroup(GroupRegistry *registry, const char *name);
// A new group at the front of the registry, with a copy of the name; null
// when the heap refuses it.
ControlGroup *CreateGroup(GroupRegistry *registry, const char *name);
// ForEachMember of every group, from the front of the registry.
void ForEachGroup(GroupRegistry *registry, void (*action)(AudioInstance *, void *), void *argument);
// The group's name as it was first given.
const CTovString &GroupName(const ControlGroup *group);

}  // namespace snd

#endif
