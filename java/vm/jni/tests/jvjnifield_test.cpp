// JNI field IDs and accessors, from clients calling through the function
// table: lookups through superclasses and (for statics) interfaces,
// instance and static fields of every type as Java then reads them, the
// narrowing of small types in their 32-bit slots, float bits kept, final
// fields written, and null objects.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "jvalloc.h"
#include "beanvm16/jvstring.h"
#include "jni_fixture.h"

namespace {

using jt::classRef;
using jt::env;
using jt::fn;
using jt::local;

// Holds a reference to jn/Fields and one object of it. Tests store through one path and look
// through another: JNI setters against Java methods, or setters and getters against the raw slot,
// so an error shared by a setter and its getter still shows.
class JniFieldTest : public jt::JniTest {
 protected:
  void SetUp() override {
    JniTest::SetUp();
    fields_ = classRef("jn/Fields");
    // AllocObject runs no constructor, so the fields start at zero and no initializer has set
    // them. A test that needs initialized fields must make its own object with NewObject.
    object_ = fn()->AllocObject(env(), fields_);
    ASSERT_GT(object_, 0);
  }
  // Looks the ID up afresh at each use. A wrong name or signature gives a null ID and leaves
  // NoSuchFieldError pending.
  jfieldID field(const char *name, const char *sig) { return fn()->GetFieldID(env(), fields_, name, sig); }
  jfieldID statik(const char *name, const char *sig) { return fn()->GetStaticFieldID(env(), fields_, name, sig); }
  // The 32-bit slot of an instance field in the object's body.
  int32 &slot(const char *name, const char *sig) {
    // A field ID is the field block's address, so the cast is enough to reach the field's offset.
    // That offset counts bytes from the start of the body, hence the char pointer. The result is a
    // reference, so tests can also plant bits that no setter would store.
    auto *fb = reinterpret_cast<FieldBlock *>(field(name, sig));
    return *reinterpret_cast<int32 *>(static_cast<char *>(jni_RefToObject(lt::Env(), object_)->body) + fb->u.offset);
  }
  // The method is looked up in jn/Fields, so the target has to be an instance of that class.
  jint callInt(jobject target, const char *name) {
    return fn()->CallIntMethod(env(), target, fn()->GetMethodID(env(), fields_, name, "()I"));
  }
  jint callStaticInt(const char *name) {
    return fn()->CallStaticIntMethod(env(), fields_, fn()->GetStaticMethodID(env(), fields_, name, "()I"));
  }
  jclass fields_ = 0;
  jobject object_ = 0;
};

TEST_F(JniFieldTest, FieldIDsAreFoundThroughSuperclassesAndStaticOnesThroughInterfaces) {
  // The owner column separates finding a field from finding the right one: "i" asked of
  // jn/FieldsSub must lead to the declaration in jn/Fields, and LIMIT to the one in jn/Limits.
  struct Case {
    const char *cls, *name, *sig;
    bool isStatic;
    const char *owner;  // the class declaring the field found; null: NoSuchFieldError
  } cases[] = {
      {"jn/Fields", "i", "I", false, "jn/Fields"},
      {"jn/FieldsSub", "i", "I", false, "jn/Fields"},
      {"jn/FieldsSub", "extra", "I", false, "jn/FieldsSub"},
      {"jn/FieldsSub", "si", "I", true, "jn/Fields"},
      {"jn/Fields", "LIMIT", "I", true, "jn/Limits"},
      {"jn/FieldsSub", "LIMIT", "I", true, "jn/Limits"},
      {"jn/Limits", "LIMIT", "I", true, "jn/Limits"},
      {"jn/Fields", "LIMIT", "I", false, nullptr},  // instance lookups never search interfaces
      {"jn/Fields", "si", "I", false, nullptr},     // a static field asked as an instance one
      {"jn/Fields", "i", "I", true, nullptr},       // and the reverse
      {"jn/Fields", "i", "J", false, nullptr},      // the signature counts
      {"jn/Fields", "none", "I", true, nullptr},
  };
  for (const Case &c : cases) {
    const jclass cls = classRef(c.cls);
    const jfieldID id = c.isStatic ? fn()->GetStaticFieldID(env(), cls, c.name, c.sig)
                                   : fn()->GetFieldID(env(), cls, c.name, c.sig);
    if (c.owner == nullptr) {
      EXPECT_EQ(id, nullptr) << c.cls << " " << c.name;
      EXPECT_EQ(lt::PendingClass(), "java/lang/NoSuchFieldError") << c.cls << " " << c.name;
      // The message is the bare field name, without class or signature, even where only the
      // signature was wrong.
      EXPECT_EQ(lt::PendingMessage(), c.name);
      lt::Clear();
      continue;
    }
    ASSERT_NE(id, nullptr) << c.cls << " " << c.name << ": " << lt::PendingClass();
    // Compares addresses of field blocks. An inherited field has no block of its own in the
    // subclass, so both classes must give the same ID.
    EXPECT_EQ(reinterpret_cast<FieldBlock *>(id), lt::FieldNamed(lt::System(c.owner), c.name)) << c.cls << " " << c.name;
  }
  EXPECT_EQ(fn()->GetStaticIntField(env(), 0, statik("LIMIT", "I")), 99) << "a constant is known from the class file";
}

TEST_F(JniFieldTest, InstanceFieldsOfEveryTypeAreWhatJavaReads) {
  fn()->SetBooleanField(env(), object_, field("z", "Z"), JNI_TRUE);
  fn()->SetByteField(env(), object_, field("b", "B"), -3);
  fn()->SetCharField(env(), object_, field("c", "C"), 0xFFFF);
  fn()->SetShortField(env(), object_, field("s", "S"), -300);
  fn()->SetIntField(env(), object_, field("i", "I"), 100000);
  fn()->SetLongField(env(), object_, field("j", "J"), jlong{1} << 40);
  fn()->SetFloatField(env(), object_, field("f", "F"), 0.5f);
  fn()->SetDoubleField(env(), object_, field("d", "D"), 0.25);
  // Java adds 1000 for a true boolean to the four other values: 1000 - 3 + 65535 - 300 + 100000 =
  // 166232. A char taken as signed would count as -1 instead of 65535 and change the sum.
  EXPECT_EQ(callInt(object_, "smallSum"), 1000 - 3 + 0xFFFF - 300 + 100000);
  const jmethodID wideSum = fn()->GetMethodID(env(), fields_, "wideSum", "()D");
  // The long is 2 to the 40th, 1099511627776, and 0.5 + 0.25 adds .75. A double holds this
  // exactly, so an error in any of the three fields shows.
  EXPECT_DOUBLE_EQ(fn()->CallDoubleMethod(env(), object_, wideSum), 1099511627776.75);
  EXPECT_EQ(fn()->GetBooleanField(env(), object_, field("z", "Z")), JNI_TRUE);
  EXPECT_EQ(fn()->GetByteField(env(), object_, field("b", "B")), -3);
  EXPECT_EQ(fn()->GetCharField(env(), object_, field("c", "C")), 0xFFFF);
  EXPECT_EQ(fn()->GetShortField(env(), object_, field("s", "S")), -300);
  EXPECT_EQ(fn()->GetIntField(env(), object_, field("i", "I")), 100000);
  EXPECT_EQ(fn()->GetLongField(env(), object_, field("j", "J")), jlong{1} << 40);
  EXPECT_EQ(fn()->GetFloatField(env(), object_, field("f", "F")), 0.5f);
  EXPECT_EQ(fn()->GetDoubleField(env(), object_, field("d", "D")), 0.25);
  // An object field holds the object; reading it gives a new local reference.
  const jobject text = local(reinterpret_cast<HObject *>(makeJavaStringUTF("held")));
  const jfieldID o = field("o", "Ljava/lang/Object;");
  fn()->SetObjectField(env(), object_, o, text);
  const jmethodID holds = fn()->GetMethodID(env(), fields_, "holds", "(Ljava/lang/Object;)Z");
  // Asks Java first, before the getter is used, so that the setter is checked by itself.
  EXPECT_EQ(fn()->CallBooleanMethod(env(), object_, holds, text), JNI_TRUE);
  const jobject back = fn()->GetObjectField(env(), object_, o);
  EXPECT_EQ(fn()->IsSameObject(env(), back, text), JNI_TRUE);
  // Null is stored as reference 0, and reading the field then gives 0 and not a reference to
  // nothing.
  fn()->SetObjectField(env(), object_, o, 0);
  EXPECT_EQ(fn()->GetObjectField(env(), object_, o), 0);
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(JniFieldTest, SmallValuesFillTheirWholeSlotByTheirTypesSign) {
  struct Write {
    const char *what;
    void (*store)(jobject, jfieldID);
    const char *name, *sig;
    // The whole slot expected after the store: byte and short are sign-extended, boolean and char
    // are zero-extended. Thus byte -1 fills the slot with ones, while boolean 255 stays 255.
    int32 slot;
  } writes[] = {
      {"byte -1", [](jobject o, jfieldID id) { fn()->SetByteField(env(), o, id, -1); }, "b", "B", -1},
      {"boolean 255", [](jobject o, jfieldID id) { fn()->SetBooleanField(env(), o, id, 255); }, "z", "Z", 255},
      {"char 0xFFFF", [](jobject o, jfieldID id) { fn()->SetCharField(env(), o, id, 0xFFFF); }, "c", "C", 0xFFFF},
      {"short -2", [](jobject o, jfieldID id) { fn()->SetShortField(env(), o, id, -2); }, "s", "S", -2},
      {"int min", [](jobject o, jfieldID id) { fn()->SetIntField(env(), o, id, INT32_MIN); }, "i", "I", INT32_MIN},
  };
  for (const Write &w : writes) {
    // Fills the slot with a pattern first, so a store that wrote only the value's own bytes would
    // leave some 0x5A behind. On a zeroed slot, boolean 255 would look right either way.
    slot(w.name, w.sig) = 0x5A5A5A5A;
    w.store(object_, field(w.name, w.sig));
    EXPECT_EQ(slot(w.name, w.sig), w.slot) << w.what;
  }
  EXPECT_EQ(fn()->GetBooleanField(env(), object_, field("z", "Z")), 255) << "a boolean reads its low byte";
  // Reads take the slot's low bits for the type.
  const int32 bits = static_cast<int32>(0xFFFF8081u);
  slot("b", "B") = bits;
  slot("z", "Z") = bits;
  slot("c", "C") = bits;
  slot("s", "S") = bits;
  EXPECT_EQ(fn()->GetByteField(env(), object_, field("b", "B")), -127);
  EXPECT_EQ(fn()->GetBooleanField(env(), object_, field("z", "Z")), 0x81);
  EXPECT_EQ(fn()->GetCharField(env(), object_, field("c", "C")), 0x8081);
  EXPECT_EQ(fn()->GetShortField(env(), object_, field("s", "S")), -32639);
}

TEST_F(JniFieldTest, FloatsKeepTheirBitsBothWays) {
  // A NaN with extra bits set, negative zero, the smallest denormal and the largest finite float:
  // values that a conversion or a trip through arithmetic could alter.
  const uint32 patterns[] = {0x7FC01234u, 0x80000000u, 0x00000001u, 0x7F7FFFFFu};
  for (const uint32 bits : patterns) {
    jfloat value;
    // Bits are moved by memcpy and compared as integers. As floats, a NaN is unequal to itself and
    // negative zero equals zero, so a float comparison would fail on the first pattern and miss a
    // lost sign on the second.
    std::memcpy(&value, &bits, 4);
    fn()->SetFloatField(env(), object_, field("f", "F"), value);
    EXPECT_EQ(static_cast<uint32>(slot("f", "F")), bits);
    const jfloat back = fn()->GetFloatField(env(), object_, field("f", "F"));
    uint32 backBits;
    std::memcpy(&backBits, &back, 4);
    EXPECT_EQ(backBits, bits);
    // The static field is stored by a separate accessor, so the same bits make the trip again
    // there.
    fn()->SetStaticFloatField(env(), 0, statik("sf", "F"), value);
    const jfloat staticBack = fn()->GetStaticFloatField(env(), 0, statik("sf", "F"));
    std::memcpy(&backBits, &staticBack, 4);
    EXPECT_EQ(backBits, bits);
  }
}

// The static accessors ignore their class argument.
TEST_F(JniFieldTest, StaticFieldsOfEveryTypeAreWhatJavaReads) {
  fn()->SetStaticBooleanField(env(), 0, statik("sz", "Z"), JNI_TRUE);
  fn()->SetStaticByteField(env(), 0, statik("sb", "B"), -1);
  fn()->SetStaticCharField(env(), 0, statik("sc", "C"), 0x8000);
  fn()->SetStaticShortField(env(), fields_, statik("ss", "S"), -32768);
  fn()->SetStaticIntField(env(), fields_, statik("si", "I"), 7);
  fn()->SetStaticLongField(env(), 0, statik("sj", "J"), -(jlong{1} << 50));
  fn()->SetStaticFloatField(env(), 0, statik("sf", "F"), 1.5f);
  fn()->SetStaticDoubleField(env(), 0, statik("sd", "D"), 1e300);
  // 1000 - 1 + 32768 - 32768 + 7 = 1006. The char 0x8000 and the short -32768 share the same 16
  // bits, and they cancel only if the char is read as unsigned and the short as signed.
  EXPECT_EQ(callStaticInt("staticSmallSum"), 1000 - 1 + 0x8000 - 32768 + 7);
  const jmethodID wideSum = fn()->GetStaticMethodID(env(), fields_, "staticWideSum", "()D");
  // Next to 1e300 the long and the float are too small to change a double's value, so this sum
  // speaks for the double alone. The getters below check the other two.
  EXPECT_DOUBLE_EQ(fn()->CallStaticDoubleMethod(env(), fields_, wideSum), 1e300);
  EXPECT_EQ(fn()->GetStaticBooleanField(env(), 0, statik("sz", "Z")), JNI_TRUE);
  EXPECT_EQ(fn()->GetStaticByteField(env(), 0, statik("sb", "B")), -1);
  EXPECT_EQ(fn()->GetStaticCharField(env(), 0, statik("sc", "C")), 0x8000);
  EXPECT_EQ(fn()->GetStaticShortField(env(), 0, statik("ss", "S")), -32768);
  EXPECT_EQ(fn()->GetStaticIntField(env(), 0, statik("si", "I")), 7);
  EXPECT_EQ(fn()->GetStaticLongField(env(), 0, statik("sj", "J")), -(jlong{1} << 50));
  EXPECT_EQ(fn()->GetStaticFloatField(env(), 0, statik("sf", "F")), 1.5f);
  EXPECT_EQ(fn()->GetStaticDoubleField(env(), 0, statik("sd", "D")), 1e300);
  const jobject text = local(reinterpret_cast<HObject *>(makeJavaStringUTF("shared")));
  fn()->SetStaticObjectField(env(), 0, statik("so", "Ljava/lang/Object;"), text);
  const jmethodID holds = fn()->GetStaticMethodID(env(), fields_, "staticHolds", "(Ljava/lang/Object;)Z");
  EXPECT_EQ(fn()->CallStaticBooleanMethod(env(), fields_, holds, text), JNI_TRUE);
  // The getter returns a reference that need not equal the one stored, so the objects are
  // compared.
  EXPECT_EQ(fn()->IsSameObject(env(), fn()->GetStaticObjectField(env(), 0, statik("so", "Ljava/lang/Object;")), text),
            JNI_TRUE);
  EXPECT_EQ(lt::PendingClass(), "");
}

// Native code writes final fields too: nothing checks access.
TEST_F(JniFieldTest, FinalFieldsAreWrittenWithoutAnAccessCheck) {
  // NewObject runs the constructor, unlike the fixture's AllocObject, so the final field has its
  // initial value 7 before it is overwritten.
  const jobject made = fn()->NewObject(env(), fields_, fn()->GetMethodID(env(), fields_, "<init>", "()V"));
  ASSERT_GT(made, 0);
  EXPECT_EQ(callInt(made, "fixed"), 7);
  fn()->SetIntField(env(), made, field("fixed", "I"), 8);
  // Read by a Java method, so the new value is shown to reach Java code and not only the JNI
  // getter.
  EXPECT_EQ(callInt(made, "fixed"), 8);
  const jfieldID name = statik("NAME", "Ljava/lang/String;");
  // Stops the test here if the lookup failed, because the accessors below take the ID as it is and
  // would use a null one.
  ASSERT_NE(name, nullptr);
  const jobject other = local(reinterpret_cast<HObject *>(makeJavaStringUTF("other")));
  fn()->SetStaticObjectField(env(), 0, name, other);
  EXPECT_EQ(fn()->IsSameObject(env(), fn()->GetStaticObjectField(env(), 0, name), other), JNI_TRUE);
  EXPECT_EQ(lt::PendingClass(), "");
}

TEST_F(JniFieldTest, ANullObjectRaisesNullPointerExceptionAndTouchesNothing) {
  // A known value for the final check: the setters below try to store 9, so a 5 at the end shows
  // that none of them reached this object.
  fn()->SetIntField(env(), object_, field("i", "I"), 5);
  struct Case {
    const char *what;
    // All accessors are given one signature returning jlong, wide enough for each result here. The
    // setters return 0 so that they pass the same check as the getters.
    jlong (*access)(jfieldID);
  } cases[] = {
      {"GetIntField", [](jfieldID id) -> jlong { return fn()->GetIntField(env(), 0, id); }},
      {"GetLongField", [](jfieldID id) -> jlong { return fn()->GetLongField(env(), 0, id); }},
      {"GetObjectField", [](jfieldID id) -> jlong { return fn()->GetObjectField(env(), 0, id); }},
      {"SetIntField", [](jfieldID id) -> jlong {
         fn()->SetIntField(env(), 0, id, 9);
         return 0;
       }},
      {"SetDoubleField", [](jfieldID id) -> jlong {
         fn()->SetDoubleField(env(), 0, id, 9.0);
         return 0;
       }},
  };
  for (const Case &c : cases) {
    // Every row uses the ID of the int field, even the long, double and object accessors. The null
    // object raises the exception whatever the field's type, and a getter then returns 0.
    EXPECT_EQ(c.access(field("i", "I")), 0) << c.what;
    EXPECT_EQ(lt::PendingClass(), "java/lang/NullPointerException") << c.what;
    // Must come before the next row, which looks the field up again and should do so with nothing
    // pending.
    lt::Clear();
  }
  EXPECT_EQ(fn()->GetIntField(env(), object_, field("i", "I")), 5);
}

}  // namespace
