// Sound groups: the registry by name, members by index, the player a
// group owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sndgroup.h"
#include "sndinst.h"
#include "sndplayer.h"
#include "sndplayers.h"

using namespace snd;

namespace {

// A player that says when it is deleted.
struct CountedPlayer : CTovScriptPlayer {
  explicit CountedPlayer(int *deleted)
      : CTovScriptPlayer("", nullptr, 0, 0, 0, nullptr, nullptr, nullptr), deleted_(deleted) {}
  ~CountedPlayer() override { ++*deleted_; }
  int *deleted_;
};

void Collect(AudioInstance *instance, void *argument) {
  static_cast<std::vector<AudioInstance *> *>(argument)->push_back(instance);
}

std::vector<AudioInstance *> Members(const ControlGroup *group) {
  std::vector<AudioInstance *> visited;
  group->ForEachMember(Collect, &visited);
  return visited;
}

TEST(SoundGroups, NamesDifferingInCaseShareOneGroup) {
  GroupRegistry registry;
  EXPECT_EQ(FindGroup(&registry, "Jingle"), nullptr);
  ControlGroup *group = CreateGroup(&registry, "Jingle");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(FindGroup(&registry, "JINGLE"), group);
  EXPECT_STREQ(GroupName(group).Text(), "Jingle");  // as first given
  AudioInstance first, second;
  EXPECT_EQ(group->Join(&first), 0);
  EXPECT_EQ(FindGroup(&registry, "JINGLE")->Join(&second), 1);
  EXPECT_EQ(first.group, group);
  EXPECT_EQ(second.group, group);
  EXPECT_EQ(group->Member(0), &first);
  EXPECT_EQ(group->Member(1), &second);
  EXPECT_EQ(group->Member(2), nullptr);
  EXPECT_EQ(group->Registry(), &registry);

  // Letters outside A to Z are compared as they are.
  EXPECT_EQ(FindGroup(&registry, "Jingl\xC9"), nullptr);
}

TEST(SoundGroups, NewGroupsGoInFrontAndTheFirstMatchWins) {
  GroupRegistry registry;
  ControlGroup *older = CreateGroup(&registry, "beat");
  ControlGroup *other = CreateGroup(&registry, "_MasterVolume");
  ControlGroup *newer = CreateGroup(&registry, "BEAT");  // not looked up first: a second node
  EXPECT_EQ(FindGroup(&registry, "Beat"), newer);
  EXPECT_EQ(FindGroup(&registry, "_mastervolume"), other);
  AudioInstance a, b, c;
  older->Join(&a);
  other->Join(&b);
  newer->Join(&c);
  std::vector<AudioInstance *> visited;
  ForEachGroup(&registry, Collect, &visited);
  EXPECT_EQ(visited, (std::vector<AudioInstance *>{&c, &b, &a}));
  newer->Leave(&c);  // the newer group goes; the older is found again
  EXPECT_EQ(FindGroup(&registry, "Beat"), older);
}

TEST(SoundGroups, IndexesAreNeverGivenTwiceAndMembersAreVisitedNewestFirst) {
  GroupRegistry registry;
  ControlGroup *group = CreateGroup(&registry, "g");
  AudioInstance i0, i1, i2, i3;
  group->Join(&i0);
  group->Join(&i1);
  group->Join(&i2);
  EXPECT_EQ(Members(group), (std::vector<AudioInstance *>{&i2, &i1, &i0}));
  group->Leave(&i0);
  EXPECT_EQ(group->Member(0), nullptr);
  EXPECT_EQ(group->JoinCounter(), 3);
  EXPECT_EQ(group->Join(&i3), 3);
  EXPECT_EQ(group->Member(3), &i3);
  EXPECT_EQ(Members(group), (std::vector<AudioInstance *>{&i3, &i2, &i1}));

  // Leaving for an instance that is not a member changes nothing.
  AudioInstance stranger;
  group->Leave(&stranger);
  EXPECT_EQ(Members(group).size(), 3u);
  EXPECT_EQ(FindGroup(&registry, "g"), group);

  // A member that joined twice leaves one membership at a time.
  group->Join(&i1);
  group->Leave(&i1);
  EXPECT_EQ(Members(group), (std::vector<AudioInstance *>{&i3, &i2, &i1}));
}

TEST(SoundGroups, ANewPlayerDeletesTheOldAndTheLastLeaverDeletesGroupAndPlayer) {
  GroupRegistry registry;
  ControlGroup *group = CreateGroup(&registry, "song");
  int deleted = 0;
  group->SetPlayer(new CountedPlayer(&deleted));
  CTovSoundPlayer *second = new CountedPlayer(&deleted);
  group->SetPlayer(second);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(group->Player(), second);
  group->SetPlayer(second);  // the same player again is kept, not deleted
  EXPECT_EQ(deleted, 1);

  AudioInstance a, b;
  group->Join(&a);
  group->Join(&b);
  group->Leave(&a);
  EXPECT_EQ(deleted, 1);
  group->Leave(&b);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(FindGroup(&registry, "song"), nullptr);
  EXPECT_EQ(registry.first, nullptr);
}

TEST(SoundGroups, DeletingTheRegistryDeletesEveryGroupAndPlayer) {
  int deleted = 0;
  {
    GroupRegistry registry;
    for (const char *name : {"a", "b", "c"}) {
      ControlGroup *group = CreateGroup(&registry, name);
      group->SetPlayer(new CountedPlayer(&deleted));
      AudioInstance member;
      group->Join(&member);
    }
  }
  EXPECT_EQ(deleted, 3);
}

}  // namespace
