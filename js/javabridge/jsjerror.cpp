// jsjerror.cpp: failures across the boundary.  A Java exception that
// escapes a call made for a script becomes the script's error report; the
// errors of a script that Java code runs are kept on the context, thrown
// into Java as JSException, and reported again when that exception comes
// back out of Java to the calling script.
//
// The engine's 8-bit texts are the low bytes of its 16-bit characters, so
// texts cross as characters both ways (widened into Java strings, Java
// strings' characters narrowed into reports).
#include <cstring>
#include <string>

#include "basert16/prhost.h"
#include "javabridge/jsjpriv.h"

namespace {

JSJSavedError **errorList(JSContext *cx) {
  return reinterpret_cast<JSJSavedError **>(js_GetJavaErrorList(cx));
}

JSJSavedError *freeSavedError(JSJSavedError *e) {
  JSJSavedError *next = e->next;
  rt_free(e->message);
  rt_free(const_cast<char *>(e->report.filename));
  rt_free(const_cast<char *>(e->report.linebuf));
  rt_free(e);
  return next;
}

// A copy of the report's file name, line number, line text and the
// token's place in the copied text; false when memory ran out.
bool copyReport(const JSErrorReport *from, JSErrorReport *to) {
  to->lineno = from->lineno;
  if (from->filename != nullptr && (to->filename = rt_strdup(from->filename)) == nullptr) return false;
  if (from->linebuf == nullptr) return true;
  char *line = rt_strdup(from->linebuf);
  if (line == nullptr) return false;
  to->linebuf = line;
  if (from->tokenptr != nullptr && from->tokenptr >= from->linebuf &&
      static_cast<size_t>(from->tokenptr - from->linebuf) <= std::strlen(line))
    to->tokenptr = line + (from->tokenptr - from->linebuf);
  return true;
}

// A Java string of the text's characters, or null for a null text.
jref javaString(JRIEnv *env, const char *text) {
  if (text == nullptr) return nullptr;
  std::u16string chars;
  for (const char *p = text; *p != '\0'; ++p) chars.push_back(static_cast<unsigned char>(*p));
  return JSJ_JRI(env, NewString, reinterpret_cast<const jchar *>(chars.data()),
                 static_cast<jint>(chars.size()));
}

// The characters of a Java string as the engine's 8-bit text; "null" for
// null.
std::string engineText(JRIEnv *env, jref string) {
  if (string == nullptr) return "null";
  const jint length = JSJ_JRI(env, GetStringLength, string);
  const jchar *chars = JSJ_JRI(env, GetStringChars, string);
  std::string text;
  for (jint i = 0; chars != nullptr && i < length; ++i) text.push_back(static_cast<char>(chars[i]));
  return text;
}

// The exception's class name; an array counts as java/lang/Object.
const char *classNameOf(HObject *object) {
  if (ArrayTypeOfMethods(object->methods) != 0) return "java/lang/Object";
  return unhand_class(jsj_ClassOf(object))->name;
}

void reportException(JSContext *cx, JRIEnv *env, HObject *exception, JSJSavedError *saved) {
  const char *name = classNameOf(exception);
  if (saved != nullptr && std::strcmp(name, "corvane/javascript/JSException") == 0) {
    js_ReportErrorAgain(cx, saved->message, &saved->report);
    return;
  }
  ClassHandle *throwable = jsj.pinned[kJavaLangThrowable];
  if (ArrayTypeOfMethods(exception->methods) == 0 && throwable != nullptr &&
      jsj_IsAssignable(env, jsj_ClassOf(exception), throwable)) {
    auto *body = static_cast<Classjava_lang_Throwable *>(exception->body);
    const std::string detail = engineText(env, jsj_Ref(body->detailMessage));
    JS_ReportError(cx, "uncaught Java exception %s (\"%s\")", name, detail.c_str());
    return;
  }
  JS_ReportError(cx, "uncaught Java exception of class %s", name);
}

// Frees every saved error but the oldest, which it answers.
JSJSavedError *keepOldest(JSContext *cx) {
  JSJSavedError **list = errorList(cx);
  while (*list != nullptr && (*list)->next != nullptr) *list = freeSavedError(*list);
  return *list;
}

}  // namespace

void js_JavaErrorReporter(JSContext *cx, const char *message, JSErrorReport *report) {
  auto *e = static_cast<JSJSavedError *>(rt_calloc(1, sizeof(JSJSavedError)));
  if (e == nullptr) return;
  e->message = rt_strdup(message != nullptr ? message : "");
  if (e->message == nullptr || (report != nullptr && !copyReport(report, &e->report))) {
    freeSavedError(e);
    return;
  }
  JSJSavedError **list = errorList(cx);
  e->next = *list;
  *list = e;
}

void js_JSErrorToJException(JSContext *cx, JRIEnv *env) {
  JSJSavedError *e = *errorList(cx);
  if (e == nullptr) {
    JSJ_JRI0(env, ExceptionClear);
    return;
  }
  ExecEnv *ee = jsj_ExecEnv(env);
  if (ee->exceptionKind > 0 || !jsj_VMLoaded()) return;
  while (e->next != nullptr) e = e->next;
  const JSErrorReport &r = e->report;
  const int32 token = r.linebuf != nullptr && r.tokenptr != nullptr ? static_cast<int32>(r.tokenptr - r.linebuf) : 0;
  HObject *exception = jsj_vm.execute_java_constructor(
      ee, "corvane/javascript/JSException", nullptr,
      "(Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;I)", javaString(env, e->message),
      javaString(env, r.filename), static_cast<int32>(r.lineno), javaString(env, r.linebuf), token);
  // A construction that failed leaves its own exception pending.
  if (exception != nullptr && ee->exceptionKind <= 0) JSJ_JRI(env, Throw, jsj_Ref(exception));
}

bool jsj_CheckJavaException(JSContext *cx, JRIEnv *env) {
  JSJSavedError *saved = keepOldest(cx);
  ExecEnv *ee = jsj_ExecEnv(env);
  const int8 kind = ee->exceptionKind;
  if (kind >= 1) {
    HObject *exception = ee->exception;
    JSJ_JRI0(env, ExceptionClear);
    if (kind == 1 && exception != nullptr) {
      reportException(cx, env, exception, saved);
    } else if (kind == 2) {
      JS_ReportError(cx, "Java stack overflow, pc=0x%x",
                     static_cast<unsigned>(reinterpret_cast<prword>(exception)));
    } else {
      JS_ReportError(cx, "internal error: Java exception of unknown type %d", kind);
    }
  }
  jsj_FreeSavedErrors(cx);
  return kind < 1;
}

void jsj_FreeSavedErrors(JSContext *cx) {
  JSJSavedError **list = errorList(cx);
  while (*list != nullptr) *list = freeSavedError(*list);
}
