// sndgroup.cpp: the registry of sound groups and their members.
#include "sndgroup.h"
#include "sndinst.h"

#include <cstddef>
#include <new>

#include "sndplayer.h"

namespace snd {

// Keeps sound groups as two levels of singly linked lists: group nodes under a registry, and
// member nodes under each group. CreateGroup puts a node in the registry, Join adds instances to
// its group, and Leave takes them out and deletes the node with the last one. Callers hold
// pointers to the ControlGroup inside a node, and NodeOf works back from there to the node when
// its name or its place in the registry is needed.
struct MemberNode {
  MemberNode *next;
  AudioInstance *instance;
  uint16_t index;  // the join counter when the instance joined
};

struct GroupNode {
  GroupNode *next;
  CTovString name;
  ControlGroup group;
};

namespace {

// Valid only for a group embedded in a GroupNode, as CreateGroup makes them; a ControlGroup
// standing alone has no node around it.
GroupNode *NodeOf(const ControlGroup *group) {
  return reinterpret_cast<GroupNode *>(reinterpret_cast<char *>(const_cast<ControlGroup *>(group)) -
                                       offsetof(GroupNode, group));
}

}  // namespace

GroupRegistry::~GroupRegistry() {
  while (GroupNode *node = first) {
    first = node->next;
    delete node;
  }
}

ControlGroup::~ControlGroup() {
  delete player_;
  while (MemberNode *member = members_) {
    members_ = member->next;
    delete member;
  }
}

uint16_t ControlGroup::Join(AudioInstance *instance) {
  uint16_t index = joins_;
  MemberNode *member = new (std::nothrow) MemberNode{members_, instance, index};
  // Without a node nothing has changed: the instance's group is as before and the counter has not
  // moved, so the next to join gets this index.
  if (member == nullptr) return index;
  instance->group = this;
  members_ = member;
  ++joins_;
  return index;
}

AudioInstance *ControlGroup::Member(uint16_t index) const {
  for (MemberNode *member = members_; member != nullptr; member = member->next)
    if (member->index == index) return member->instance;
  return nullptr;
}

AudioInstance *ControlGroup::Earliest() const {
  const MemberNode *earliest = nullptr;
  for (const MemberNode *member = members_; member != nullptr; member = member->next)
    if (earliest == nullptr || member->index < earliest->index) earliest = member;
  return earliest != nullptr ? earliest->instance : nullptr;
}

// The next link is read after the action returns, so the action must not make the member leave.
void ControlGroup::ForEachMember(void (*action)(AudioInstance *, void *), void *argument) const {
  for (MemberNode *member = members_; member != nullptr; member = member->next)
    if (member->instance != nullptr) action(member->instance, argument);
}

void ControlGroup::Leave(AudioInstance *instance) {
  // Walking the links instead of the nodes lets the first member be removed like any other.
  for (MemberNode **link = &members_; *link != nullptr; link = &(*link)->next) {
    if ((*link)->instance != instance) continue;
    MemberNode *gone = *link;
    *link = gone->next;
    delete gone;
    if (members_ != nullptr) return;
    GroupNode *node = NodeOf(this);
    for (GroupNode **at = &registry_->first; *at != nullptr; at = &(*at)->next) {
      if (*at == node) {
        *at = node->next;
        break;
      }
    }
    // Destroys this object too, so the node is unlinked first and nothing after this may touch a
    // member.
    delete node;
    return;
  }
}

void ControlGroup::SetPlayer(CTovSoundPlayer *player) {
  // Setting the same player again must not delete it.
  if (player_ == player) return;
  delete player_;
  player_ = player;
}

ControlGroup *FindGroup(GroupRegistry *registry, const char *name) {
  for (GroupNode *node = registry->first; node != nullptr; node = node->next)
    if (node->name.CompareNoCase(name) == 0) return &node->group;
  return nullptr;
}

ControlGroup *CreateGroup(GroupRegistry *registry, const char *name) {
  GroupNode *node = new (std::nothrow) GroupNode{registry->first, CTovString(name), ControlGroup(registry)};
  if (node == nullptr) return nullptr;
  registry->first = node;
  return &node->group;
}

void ForEachGroup(GroupRegistry *registry, void (*action)(AudioInstance *, void *), void *argument) {
  for (GroupNode *node = registry->first; node != nullptr; node = node->next)
    node->group.ForEachMember(action, argument);
}

const CTovString &GroupName(const ControlGroup *group) { return NodeOf(group)->name; }

}  // namespace snd
