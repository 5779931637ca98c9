// Serialization: objects through our ObjectOutputStream and
// ObjectInputStream (the ecj program iot/Serial), and the natives called
// directly with field sequences, classes and texts no stream would send.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/jcserial.h"
#include "jvalloc.h"
#include "beanvm16/jvcallin.h"
#include "beanvm16/jvexcept.h"
#include "link/jvfind.h"
#include "interp/jvinterp.h"
#include "link/jvlink.h"
#include "beanvm16/jvstring.h"
#include "io_fixture.h"

namespace {

struct Case {
  const char *method;
  std::string expected;
};

TEST(Serialization, ObjectsComeBackWithTheirFieldsSharingAndCustomData) {
  ASSERT_EQ(iot::CreationResult(), 0);
  // 1099511627776 is 2 to the 40th, so the long in roundTrip needs both of its 32-bit halves to
  // survive. The streamBytes text is exact: the string item's 0002 is the length of "hi" (6869),
  // and the closing 01020304 is the int field's value, high byte first.
  const Case cases[] = {
      {"roundTrip", "-5 1099511627776 2.5 -0.25 -300 -2 q true pt 0 3 self"},
      {"sharedAndArrays", "shared -1 a null null [Ljava.lang.Object;"},
      {"bigArray", "100000 299997"},
      {"custom", "21 42 extra21 4 after"},
      {"constructors", "7 5"},
      {"uids", "42 0 0 0 null"},
      // "hi" as a string item; then an object: its class description
      // (name, UID, flags, one int field, end of annotations, no
      // superclass) and the field's value.
      {"streamBytes",
       "aced00057400026869 aced000573720010696f742e53657269616c244e6f556964000000000000000002000149000176"
       "787001020304"},
      {"notSerializable", "threw java.io.NotSerializableException: iot.Serial$Plain"},
  };
  // A Java exception comes back as text beginning with "threw", so a failing method spoils only
  // its own row and the remaining ones still run.
  for (const Case &c : cases) EXPECT_EQ(iot::Run("Serial", c.method), c.expected) << c.method;
}

TEST(Serialization, ManyObjectsKeepTheirBackReferences) {
  // Fewer when every allocation collects first.
  const int32 count = collectionStress != 0 ? 300 : 100000;
  // The expected text follows from count: 100000 gives "100000 99998 10000" and 300 gives "300 298
  // 30". A changed count must stay divisible by what manyObjects assumes, since the last number
  // here is a truncating count / 10.
  auto *result = reinterpret_cast<JHandle *>(execute_java_static_method(
      iot::Env(), jt::SystemClass("iot/Serial"), "manyObjects", "(I)Ljava/lang/String;", count));
  EXPECT_EQ(jt::PendingClass(iot::Env()), "");
  EXPECT_EQ(jt::StringText(result),
            std::to_string(count) + " " + std::to_string(count - 2) + " " + std::to_string(count / 10));
}

TEST(Serialization, ForgedAndCorruptStreamsAreRefusedWithTheirReasons) {
  // One Java method tries nine streams and joins the answers, so their order matters and one
  // changed answer fails the whole comparison. The third and fourth entries are bare class names
  // without "threw": those two streams are accepted and give a Point. The last stream ends too
  // early.
  EXPECT_EQ(iot::Run("Serial", "forgedStreams"),
            "threw java.io.InvalidClassException: iot/Serial$Point: field x is not a J field "
            "threw java.io.InvalidClassException: iot.Serial$Point: Local class not compatible "
            "iot.Serial$Point "
            "iot.Serial$Point "
            "threw java.lang.ClassCastException: [I "
            "threw java.io.InvalidClassException: iot.Serial$Point: unknown field type "
            "threw java.lang.ClassNotFoundException: iot/Missing "
            "threw java.io.InvalidClassException: iot.Serial$Plain: not serializable "
            "threw java.io.EOFException: null");
  EXPECT_EQ(iot::Run("Serial", "corrupt"),
            "java.io.EOFException java.io.StreamCorruptedException java.io.StreamCorruptedException "
            "java.io.StreamCorruptedException java.io.StreamCorruptedException ");
}

// The natives on their own, over objects of the test program's classes.
class SerialNatives : public ::testing::Test {
 protected:
  static ClassHandle *cls(const char *name) { return jt::SystemClass(name); }

  // Gives the index in the class's own field array, which is what the second word of a sequence
  // pair holds. Inherited fields are not searched, so a superclass's field has to be looked up
  // with that superclass. The name must exist before the result is used to index the array.
  static int32 fieldIndex(ClassHandle *cb, const char *name) {
    ClassBlock *c = unhand_class(cb);
    for (int32 i = 0; i < c->fields_count; ++i)
      if (std::strcmp(c->fields[i].name, name) == 0) return i;
    return -1000;
  }

  // Adds the field's byte offset to the start of the object's body, so it fits only a non-static
  // int field of an object that really has cb's layout. The reference allows both setting and
  // checking the field.
  static int32 &intField(HObject *o, ClassHandle *cb, const char *name) {
    return *reinterpret_cast<int32 *>(static_cast<char *>(o->body) +
                                      unhand_class(cb)->fields[fieldIndex(cb, name)].u.offset);
  }

  // Takes raw words, not pairs: {'I', -1} makes an int array of length 2, which is one pair.
  static HArray *sequence(std::initializer_list<int32> words) {
    HArray *a = ArrayAlloc(T_INT, static_cast<int32>(words.size()));
    std::memcpy(ArrayElementAddress(a, 0), words.begin(), words.size() * sizeof(int32));
    return a;
  }

  // An ObjectInputStream over the magic, the version and these bytes.
  static HObject *inputOver(const std::string &bytes) {
    // The explicit length 4 is needed because the third header byte is zero; without it the string
    // would end after two bytes. Callers passing zero bytes must give a length for the same
    // reason.
    const std::string all = std::string("\xAC\xED\x00\x05", 4) + bytes;
    HArray *data = makeJavaByteArray(all.data(), static_cast<int32>(all.size()));
    // The ObjectInputStream constructor consumes the four header bytes, so the first byte a native
    // reads afterwards is the first one of the caller's.
    HObject *source = execute_java_constructor(iot::Env(), "java/io/ByteArrayInputStream", nullptr, "([B)", data);
    return execute_java_constructor(iot::Env(), "java/io/ObjectInputStream", nullptr, "(Ljava/io/InputStream;)",
                                    source);
  }

  static HObject *outputStream() {
    HObject *sink = execute_java_constructor(iot::Env(), "java/io/ByteArrayOutputStream", nullptr, "()");
    return execute_java_constructor(iot::Env(), "java/io/ObjectOutputStream", nullptr, "(Ljava/io/OutputStream;)",
                                    sink);
  }

  // "class: message" of the pending exception (cleared), or "".
  static std::string pending() {
    ExecEnv *ee = iot::Env();
    if (!exceptionOccurred(ee)) return "";
    // The exception object and its class name have to be taken before exceptionClear, and the
    // clearing comes before getMessage so that this Java call starts with nothing pending.
    HObject *thrown = ee->exception;
    std::string name = jt::PendingClass(ee);
    // Only the class name is turned to dots. The message stays as the native wrote it, which is
    // why expected texts read "java.io.InvalidClassException: iot/Serial$Point: ..." with both
    // forms.
    for (char &c : name)
      if (c == '/') c = '.';
    exceptionClear(ee);
    auto *message = reinterpret_cast<JHandle *>(
        execute_java_dynamic_method(ee, thrown, "getMessage", "()Ljava/lang/String;"));
    return name + ": " + (message != nullptr ? jt::StringText(message) : "null");
  }
};

TEST_F(SerialNatives, FieldSequencesStoreOnlyWhatTheFieldsTypeAndKindAllow) {
  ClassHandle *point = cls("iot/Serial$Point");
  ASSERT_NE(point, nullptr);
  const int32 x = fieldIndex(point, "x"), counter = fieldIndex(point, "counter"), name = fieldIndex(point, "name");
  struct Row {
    std::vector<int32> pairs;
    const char *thrown;
    int32 x;  // afterwards (it starts at 1)
  };
  // Every row reads from the same two ints, 7 and 9. {'I', x} stores 7. With {'I', -1, 'I', x} the
  // 7 is read and dropped and x gets 9. In the last row the first pair stores 7, the 'J' pair
  // raises, and the third pair never runs, so x stays 7 instead of becoming 9.
  const Row rows[] = {
      {{'I', x}, "", 7},
      {{'I', -1, 'I', x}, "", 9},
      {{'J', x}, "java.io.InvalidClassException: iot/Serial$Point: field x is not a J field", 1},
      {{'D', x}, "java.io.InvalidClassException: iot/Serial$Point: field x is not a D field", 1},
      {{'L', x}, "java.io.InvalidClassException: iot/Serial$Point: field x is not a L field", 1},
      {{'I', counter}, "java.io.InvalidClassException: iot/Serial$Point: field counter is not a I field", 1},
      {{'I', name}, "java.io.InvalidClassException: iot/Serial$Point: field name is not a I field", 1},
      {{'I', 999}, "java.io.InvalidClassException: Field number too big", 1},
      {{'Q', x}, "java.io.InvalidClassException: iot/Serial$Point", 1},
      {{'I', x, 'J', x, 'I', x}, "java.io.InvalidClassException: iot/Serial$Point: field x is not a J field", 7},
  };
  for (const Row &r : rows) {
    // Each row gets a new object with x set to 1, a value that neither the stream nor a zeroed
    // field would give, so an x of 1 afterwards shows that nothing was stored.
    HObject *object = ObjectAlloc(point);
    intField(object, point, "x") = 1;
    HArray *seq = ArrayAlloc(T_INT, static_cast<int32>(r.pairs.size()));
    std::memcpy(ArrayElementAddress(seq, 0), r.pairs.data(), r.pairs.size() * sizeof(int32));
    // The eight bytes are two big-endian ints. A fresh stream for each row keeps bytes consumed by
    // one row from shifting the next.
    java_io_ObjectInputStream_inputClassFields(inputOver(std::string("\0\0\0\x07\0\0\0\x09", 8)), object, point, seq);
    EXPECT_EQ(pending(), r.thrown) << r.pairs[0];
    EXPECT_EQ(intField(object, point, "x"), r.x) << r.pairs[0];
  }
  // Output: a negative index, a letter the field's type is not, an object
  // of another class.
  HObject *object = ObjectAlloc(point);
  // Dropping a value makes sense only on input: the index -1 that was accepted there is an error
  // here, with the same message as an index that is too large.
  java_io_ObjectOutputStream_outputClassFields(outputStream(), object, point, sequence({'I', -1}));
  EXPECT_EQ(pending(), "java.io.InvalidClassException: Field number too big");
  java_io_ObjectOutputStream_outputClassFields(outputStream(), object, point, sequence({'J', x}));
  EXPECT_EQ(pending(), "java.io.InvalidClassException: iot/Serial$Point: field x is not a J field");
  java_io_ObjectOutputStream_outputClassFields(outputStream(), object, point, sequence({'J', counter}));
  EXPECT_EQ(pending(), "java.io.InvalidClassException: iot/Serial$Point: field counter is not a J field");
  HObject *plain = ObjectAlloc(cls("iot/Serial$Plain"));
  // The stream holds a complete int, so the refusal can only come from the class check. That check
  // has to precede the store, because x's offset belongs to Point's layout and not to Plain's.
  java_io_ObjectInputStream_inputClassFields(inputOver(std::string(4, '\0')), plain, point, sequence({'I', x}));
  EXPECT_EQ(pending(), "java.io.InvalidClassException: iot/Serial$Point: not a class of the object");
}

TEST_F(SerialNatives, NewObjectsRunOnlyAPublicConstructorOfTheirOwnLine) {
  ClassHandle *child = cls("iot/Serial$Child"), *base = cls("iot/Serial$Base");
  ASSERT_NE(child, nullptr);
  // Allocates a Child but runs Base's constructor, as deserialization does for the nearest
  // superclass that is not serializable.
  HObject *made = java_io_ObjectInputStream_allocateNewObject(nullptr, child, base);
  // Stops the test here on failure, because the next checks read through made.
  ASSERT_EQ(pending(), "");
  EXPECT_EQ(intField(made, child, "own"), 0);
  // The offset comes from Base's field table but is applied to the Child object, since a subclass
  // instance keeps inherited fields at the same offsets. The 7 can only have come from Base's
  // constructor, while own above still has its zero.
  EXPECT_EQ(*reinterpret_cast<int32 *>(static_cast<char *>(made->body) +
                                       unhand_class(base)->fields[fieldIndex(base, "baseMark")].u.offset),
            7);
  struct Row {
    const char *cls, *constructor, *thrown;
  };
  // The rows fail at successive conditions. The first two name a constructor class outside Point's
  // superclass line. The next two pass that with java/lang/Object, but the class itself cannot be
  // instantiated. The last has a proper superclass whose constructor is not accessible.
  const Row rows[] = {
      {"iot/Serial$Point", "iot/Serial$Plain",
       "java.io.InvalidClassException: iot/Serial$Plain is not a superclass of iot/Serial$Point"},
      {"iot/Serial$Point", "iot/Serial$Base",
       "java.io.InvalidClassException: iot/Serial$Base is not a superclass of iot/Serial$Point"},
      {"iot/Serial$Shape", "java/lang/Object", "java.lang.InstantiationException: iot/Serial$Shape"},
      {"java/io/Serializable", "java/lang/Object", "java.lang.InstantiationException: java/io/Serializable"},
      {"iot/Serial$Shown", "iot/Serial$Hidden", "java.lang.IllegalAccessException: null"},
  };
  for (const Row &r : rows) {
    // Both signs of failure are checked, the null answer and the exception; pending() also clears
    // it so that the next row starts clean.
    EXPECT_EQ(java_io_ObjectInputStream_allocateNewObject(nullptr, cls(r.cls), cls(r.constructor)), nullptr);
    EXPECT_EQ(pending(), r.thrown) << r.cls;
  }
}

TEST_F(SerialNatives, NewArraysFollowTheirClassNames) {
  ExecEnv *ee = iot::Env();
  HArray *strings = java_io_ObjectInputStream_allocateNewArray(nullptr, FindClass(ee, "[Ljava/lang/String;", 1), 3);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(ArrayLength(strings), 3);
  // The element class is the array's class name without its first bracket: "[Ljava/lang/String;"
  // gives String, and "[[I" below gives "[I", itself an array class.
  EXPECT_EQ(*ArrayElementClassSlot(strings), classJavaLangString);
  // Index 2 is the last of the three elements; new reference elements must be null.
  EXPECT_EQ(*static_cast<HObject **>(ArrayElementAddress(strings, 2)), nullptr);
  HArray *nested = java_io_ObjectInputStream_allocateNewArray(nullptr, FindClass(ee, "[[I", 1), 2);
  ASSERT_NE(nested, nullptr);
  EXPECT_STREQ(unhand_class(*ArrayElementClassSlot(nested))->name, "[I");
  HArray *longs = java_io_ObjectInputStream_allocateNewArray(nullptr, FindClass(ee, "[J", 1), 5);
  ASSERT_NE(longs, nullptr);
  // A primitive array has its element type in the methods word, so this is checked instead of an
  // element class.
  EXPECT_EQ(ArrayTypeOfMethods(longs->methods), T_LONG);
  EXPECT_EQ(java_io_ObjectInputStream_allocateNewArray(nullptr, FindClass(ee, "[I", 1), -1), nullptr);
  EXPECT_EQ(pending(), "java.lang.NegativeArraySizeException: null");
  // Point is a valid class but not an array class, so the length 1 does not help and the message
  // names the class.
  EXPECT_EQ(java_io_ObjectInputStream_allocateNewArray(nullptr, cls("iot/Serial$Point"), 1), nullptr);
  EXPECT_EQ(pending(), "java.io.InvalidClassException: iot/Serial$Point");
}

TEST_F(SerialNatives, ClassDescriptionsNameMembersAndRefuseTextsTooLongForTheirBuffers) {
  ClassHandle *point = cls("iot/Serial$Point"), *custom = cls("iot/Serial$Custom");
  // Answers the access flags of the member whose text matches exactly, or 0 when none does.
  auto access = [](ClassHandle *cb, const std::string &text, bool method) {
    Hjava_lang_String *s = makeJavaStringUTF(text.c_str());
    return method ? java_io_ObjectStreamClass_getMethodAccess(nullptr, cb, s)
                  : java_io_ObjectStreamClass_getFieldAccess(nullptr, cb, s);
  };
  // The text is name, one space, signature, and 0x0002 is the private flag. Without the space, as
  // on the next line, nothing matches.
  EXPECT_EQ(access(custom, "readObject (Ljava/io/ObjectInputStream;)V", true), 0x0002);
  EXPECT_EQ(access(custom, "readObject(Ljava/io/ObjectInputStream;)V", true), 0);
  EXPECT_EQ(access(point, "serialVersionUID J", false), 0x0018);
  EXPECT_EQ(access(point, "serialVersionUID I", false), 0);
  HArray *fields = java_io_ObjectStreamClass_getFieldSignatures(nullptr, point);
  ASSERT_NE(fields, nullptr);
  // Signatures are listed in field array order, so fieldIndex also serves as the index into this
  // result.
  EXPECT_EQ(jt::StringText(*static_cast<JHandle **>(ArrayElementAddress(fields, fieldIndex(point, "next")))),
            "next Liot/Serial$Point;");
  // A method whose text is longer than the buffer is listed whole, never
  // found by a cut text.
  ClassHandle *longNames = cls("iot/Serial$LongNames");
  HArray *methods = java_io_ObjectStreamClass_getMethodSignatures(nullptr, longNames);
  ASSERT_NE(methods, nullptr);
  // 1,100 letters plus " ()V" make 1,104 bytes, over the 1,024 limit for lookups. Listing has no
  // such limit, so the same text is found in the array but answers 0 from getMethodAccess.
  const std::string longText = std::string(1100, 'm') + " ()V";
  bool listed = false;
  // Searches all entries, because the class may have other methods, such as its constructor, and
  // the position is not fixed.
  for (int32 i = 0; i < ArrayLength(methods); ++i)
    listed |= jt::StringText(*static_cast<JHandle **>(ArrayElementAddress(methods, i))) == longText;
  EXPECT_TRUE(listed);
  EXPECT_EQ(access(longNames, longText, true), 0);
  EXPECT_TRUE(java_io_ObjectStreamClass_hasWriteObject(nullptr, custom));
  EXPECT_FALSE(java_io_ObjectStreamClass_hasWriteObject(nullptr, point));
  // A readObject that is not private does not count as a custom reader, so invokeObjectReader
  // answers false. The empty input leaves it nothing to read after the header.
  EXPECT_EQ(FindSerialMethod(cls("iot/Serial$PublicReader"), PR_TRUE), nullptr);
  EXPECT_FALSE(java_io_ObjectInputStream_invokeObjectReader(inputOver(""), ObjectAlloc(cls("iot/Serial$PublicReader")),
                                                            cls("iot/Serial$PublicReader")));
  // False without an exception is an ordinary answer: the class has no custom reader, which is not
  // an error.
  EXPECT_EQ(pending(), "");
}

}  // namespace
